/*
 * Measures a parsed creature document against the table of limits and returns the first reason it
 * goes past one, or an empty text. Check starts with the general JSON limits, then compares the
 * record count of each section, then adds up the lists nested inside the records. Sprites can
 * nest, so they are walked with a stack while one running total is carried through all the
 * branches. Parts of an unexpected type are skipped, not reported.
 */
#include "bindings/CreatureFileLimits.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

using nlohmann::ordered_json;

namespace {

std::string More(const std::string& what, size_t most, const std::string& kind) {
  return what + " more than " + std::to_string(most) + " " + kind;
}

// The children a sprite reader takes: "children", else "cld".
const ordered_json* Children(const ordered_json& sprite) {
  if (!sprite.is_object()) return nullptr;
  auto found = sprite.find("children");
  // A "children" member that is not an array counts as absent, so "cld" is tried then as well.
  if (found == sprite.end() || !found->is_array()) found = sprite.find("cld");
  return found != sprite.end() && found->is_array() ? &*found : nullptr;
}

// Why a branch's sprite list passes the table, counting into `sprites`.
std::string SpritesPast(const ordered_json& list, size_t& sprites) {
  // An explicit stack replaces recursion. Each entry is a list with its depth, and the branch's
  // own list has depth 0.
  std::vector<std::pair<const ordered_json*, int>> open = {{&list, 0}};
  while (!open.empty()) {
    const auto [children, depth] = open.back();
    open.pop_back();
    // The branch's own list is exempt from the limit per sprite and is held only by the total.
    if (depth > 0 && children->size() > CreatureFileLimits::kSpriteChildren)
      return More("a sprite has", CreatureFileLimits::kSpriteChildren, "children");
    if (depth > CreatureFileLimits::kSpriteDepth)
      return More("its sprites nest", static_cast<size_t>(CreatureFileLimits::kSpriteDepth), "deep");
    // The size is added before the elements are visited, so a list that breaks the total is
    // refused without being walked.
    sprites += children->size();
    if (sprites > CreatureFileLimits::kSprites)
      return More("its branches have", CreatureFileLimits::kSprites, "sprites");
    for (const ordered_json& sprite : *children)
      if (const ordered_json* inner = Children(sprite)) open.emplace_back(inner, depth + 1);
  }
  return "";
}

// The sum of the sizes of an array member of each object of a section.
size_t MembersInAll(const ordered_json& section, const char* key) {
  size_t count = 0;
  for (const ordered_json& record : section) {
    if (!record.is_object()) continue;
    auto found = record.find(key);
    if (found != record.end() && found->is_array()) count += found->size();
  }
  return count;
}

}  // namespace

std::string CreatureFileLimits::Check(const ordered_json& document) {
  if (std::string why = Json::CheckLimits(document, ParseLimits()); !why.empty()) return why;
  // An empty result here means only that no limit is passed, not that the document can be built.
  if (!document.is_array()) return "";
  // The order must follow the section numbers, because the index i serves both arrays.
  const size_t most[] = {kJoints,        kSprings,       kBranches,      kMuscles,       kBiobits,
                         kScriptEntries, kScriptEntries, kScriptEntries, kHeaderEntries, kPhotophores};
  for (size_t i = 0; i < document.size() && i < std::size(most); ++i) {
    if (document[i].is_array() && document[i].size() > most[i])
      return More("its section [" + std::to_string(i) + "] has", most[i], "records");
  }
  if (document.size() > 3 && document[3].is_array() && MembersInAll(document[3], "units") > kMotorUnits)
    return More("its muscles have", kMotorUnits, "motor units");
  if (document.size() > 4 && document[4].is_array() && MembersInAll(document[4], "syns") > kSynapses)
    return More("its biobits have", kSynapses, "synapses");
  if (document.size() > 9 && document[9].is_array()) {
    for (const ordered_json& record : document[9]) {
      if (!record.is_object()) continue;
      auto lids = record.find("lids");
      // One photophore may name 4096 lights and all of them together 16384, so four full ones pass
      // and one more light is refused.
      if (lids != record.end() && lids->is_array() && lids->size() > kLidsPerPhotophore)
        return More("a photophore names", kLidsPerPhotophore, "lights");
    }
    if (MembersInAll(document[9], "lids") > kLids) return More("its photophores name", kLids, "lights");
  }
  if (document.size() > 2 && document[2].is_array()) {
    if (MembersInAll(document[2], "lights") > kLights) return More("its branches have", kLights, "lights");
    // The total is shared by all branches: lists of 3000 and 1097 sprites make 4097, and the
    // second branch is refused.
    size_t sprites = 0;
    for (const ordered_json& record : document[2]) {
      if (!record.is_object()) continue;
      auto list = record.find("spr");
      if (list == record.end() || !list->is_array()) continue;
      if (std::string why = SpritesPast(*list, sprites); !why.empty()) return why;
    }
  }
  return "";
}
