#pragma once
#include <nlohmann/json.hpp>
#include <vector>

class Biobit;
class Brain;

// The biobit record of the creature document (section [4]): placement,
// cell, flags, links and bundle. Options and synapse records join it with
// the options and synapses.
nlohmann::ordered_json BiobitToJson(const Biobit& biobit);

// Frees the brain's deleted biobits, then writes a record per biobit in list order.
nlohmann::ordered_json SaveBiobitsToJson(Brain& brain);

// Rebuilds the brain's ganglia, cells and biobits from section [4] and makes
// the loaded biobits the brain's biobit list; returns them in record order.
// More than 552 records are refused with an ERROR line (the brain is left
// with one empty ganglion); records naming no ganglion are skipped.
std::vector<Biobit*> LoadBiobitsFromJson(const nlohmann::ordered_json& records, Brain& brain);
