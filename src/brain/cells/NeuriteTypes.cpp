/*
 * Looks up what belongs to a neurite type number (name, script, icon path, description) and turns
 * an id into a word of the shared table. A number that is no type gives an empty string in those
 * lookups, while ids wrap around and so find a word whatever their value.
 */
#include "brain/cells/NeuriteTypes.h"

#include <array>
#include <cctype>
#include <map>

#include "render/Vocabulary.h"

namespace {

const char* const kTypeNames[] = {"Soma", "Axon", "Dendrite"};

// The short names are the shared word table.
const std::array<std::string, kShortNameCount>& kShortNames = cellWords;

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string NeuriteTypeName(int type) { return IsNeuriteType(type) ? kTypeNames[type] : ""; }

bool IsNeuriteType(int value) { return value >= 0 && value <= 2; }

int NextNeuriteType(int type) {
  // Wraps into 1..2 like the game's WrapInt (one past the maximum gives the minimum).
  int v = type + 1;
  // Type 1 gives 2, and type 2 gives v = 3, then 2 % 2 = 0, so 1. Type 0 also gives 1, so the
  // cycle never returns to 0.
  v = ((v - 1) % 2 + 2) % 2 + 1;
  return v;
}

std::string NeuriteScriptName(int type, bool simulateAxons) {
  if (type == kDendrite) return "neurite_dendrite.mc";
  if (type == kSoma || type == kAxon) return simulateAxons ? "neurite_axon_simulated.mc" : "neurite_axon.mc";
  return "";
}

std::string NeuriteIconPath(int type) {
  if (!IsNeuriteType(type)) return "";
  return "gfx/brain/icon_" + Lower(kTypeNames[type]) + ".png";
}

std::string NeuriteDescription(int type) {
  static const std::map<int, std::string> descriptions = {
      {kSoma, "The main body of a neuron."},
      {kAxon, "Active. Can send action potentials to communicate with distant cells."},
      {kDendrite, "Passive. Activity only spreads a few tiles, making this good for receiving signals."},
  };
  auto it = descriptions.find(type);
  return it == descriptions.end() ? "" : it->second;
}

void RegisterNeuriteConstants(const std::function<void(const std::string&, float)>& define) {
  for (int type = 0; type <= 2; ++type) define(Lower(kTypeNames[type]), static_cast<float>(type));
}

// The remainder of a negative id is negative in C++, hence the added count: id -1 gives the last
// index.
int ShortNameIndex(int id) { return ((id % kShortNameCount) + kShortNameCount) % kShortNameCount; }

const std::string& ShortNameForId(int id) { return kShortNames[ShortNameIndex(id)]; }
