#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brain/Choice.h"
#include "brain/Vector3Map.h"

class Biobit;
class Brain;

// One biobit record as plain values: what the reader finds in the document
// and the writer puts there, apart from the live biobit built from it.
// Synapses stay JSON: they name biobits that are only known once all are made.
struct BiobitDef {
  int ganglion = 0;                                // "gang": index in the brain's ganglia
  int cell = 0;                                    // "cid"
  int id = 0;                                      // "id"
  CubeInts at;                                     // "x", "y", "z": its tile
  std::optional<std::string> name;                 // "name": written for somas; a loaded one takes its script's
  bool canMove = false;                            // "move"
  bool canConnect = true;                          // "cxn"
  bool canAcceptConnections = true;                // "acceptcxn"
  bool canDelete = true;                           // "del"
  bool ghost = false;                              // "ghost": its cell is a ghost
  std::optional<std::string> graphic;              // "gfx": a graphic the player chose
  int script = 0;                                  // "script": hash of its cell script
  ChoiceList options;                              // the cell script's options
  std::vector<int> links;                          // "cxns": ids of linked biobits
  std::optional<nlohmann::ordered_json> synapses;  // "syns": outgoing synapses
  std::optional<std::vector<int>> bundle;          // "bundle": ids of the other members, on its base
};

// The biobit record of the creature document (section [4]): placement,
// cell, flags, options ("ops"), links, outgoing synapses ("syns") and bundle.
nlohmann::ordered_json BiobitToJson(const Biobit& biobit);

// Frees the brain's deleted biobits, then writes a record per biobit in list order.
nlohmann::ordered_json SaveBiobitsToJson(Brain& brain);

// Most synapses a loaded brain keeps; the brain view makes a few per biobit.
constexpr size_t kMaxSynapses = 4096;

// Most links a loaded biobit keeps: a tile of the grid has six sides, and
// neurites sharing tiles may give a few more; far more only stalls the load.
constexpr size_t kMaxLinks = 24;

// Synapse records a load left out as repeated or past kMaxSynapses: the
// index of the biobit record in section [4] and of the entry in its "syns",
// in record order.
using DroppedSynapses = std::vector<std::pair<size_t, size_t>>;

// Rebuilds the brain's ganglia, cells and biobits from section [4] and makes
// the loaded biobits the brain's biobit list; returns them in record order.
// More than 552 records are refused with an ERROR line (the brain is left
// with one empty ganglion); records naming no ganglion are skipped. A
// biobit's links past kMaxLinks are dropped with an ERROR line. A
// synapse record filed under a biobit other than its pre biobit, one onto a
// biobit its pre biobit already synapses onto and those past kMaxSynapses
// are dropped with an ERROR line; the repeated ones and those past the cap
// are listed in `dropped` when given.
std::vector<Biobit*> LoadBiobitsFromJson(const nlohmann::ordered_json& records, Brain& brain,
                                         DroppedSynapses* dropped = nullptr);
