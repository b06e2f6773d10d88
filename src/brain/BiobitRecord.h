#pragma once
#include <nlohmann/json_fwd.hpp>
#include <vector>

class Biobit;
class Brain;

// The biobit record of the creature document (section [4]): placement,
// cell, flags, options ("ops"), links, outgoing synapses ("syns") and bundle.
nlohmann::ordered_json BiobitToJson(const Biobit& biobit);

// Frees the brain's deleted biobits, then writes a record per biobit in list order.
nlohmann::ordered_json SaveBiobitsToJson(Brain& brain);

// Rebuilds the brain's ganglia, cells and biobits from section [4] and makes
// the loaded biobits the brain's biobit list; returns them in record order.
// More than 552 records are refused with an ERROR line (the brain is left
// with one empty ganglion); records naming no ganglion are skipped. A
// synapse record filed under a biobit other than its pre biobit is dropped
// with an ERROR line.
std::vector<Biobit*> LoadBiobitsFromJson(const nlohmann::ordered_json& records, Brain& brain);
