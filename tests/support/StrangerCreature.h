#pragma once
// Creature files a stranger could share: the shipped bobber with one script
// changed, for the stranger-script tests, benchmark and fuzz seeds.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>

#include "bindings/ScriptText.h"

// Which script of the bobber is changed: its motor neurons' cell script (in
// its initialize function, or at its top level, which persists between the
// runs of the creature's cells), the leak channel those neurons add, or its
// photophore's light.
enum class StrangerScript { None, Cell, CellTop, Channel, Light };

struct StrangerCreature {
  nlohmann::ordered_json document;
  int32_t cellHash = 0;  // the hash the motor neurons' script has now (0: unchanged)
  std::string script;    // the changed script's text
  std::string missing;   // what was not found in the document; empty when all was
};

namespace stranger_detail {

// Puts `body` after `anchor` (or `replaced` in its place) in the text of the
// script table entry that contains `marker`; gives the entry's old and new
// hashes, and its new text in `text`.
inline std::pair<int64_t, int32_t> ChangeEntry(nlohmann::ordered_json& table, const std::string& marker,
                                               const std::string& anchor, const std::string& body,
                                               const std::string& replaced, std::string& text, std::string& missing) {
  for (nlohmann::ordered_json& entry : table) {
    std::string changed = entry["script"].get<std::string>();
    if (changed.find(marker) == std::string::npos) continue;
    const size_t at = changed.find(anchor);
    if (at == std::string::npos) break;
    changed.replace(at, anchor.size(), replaced.empty() ? anchor + body : replaced);
    const int64_t old = entry["hash"].get<int64_t>();
    entry["script"] = changed;
    entry["hash"] = ScriptHash(changed);
    text = changed;
    return {old, ScriptHash(changed)};
  }
  if (missing.empty()) missing = "no script holding " + marker + " and " + anchor;
  return {0, 0};
}

}  // namespace stranger_detail

// The shipped bobber's document with `body` put into the script `changed`,
// and its motor neurons copied on the tiles of further ganglia, unconnected,
// until the brain holds `cells` biobits (0: as shipped).
inline StrangerCreature MakeStranger(const nlohmann::ordered_json& shipped, StrangerScript changed,
                                     const std::string& body, int cells) {
  using nlohmann::ordered_json;
  using stranger_detail::ChangeEntry;
  StrangerCreature stranger;
  stranger.document = shipped;
  ordered_json& document = stranger.document;
  const std::string motor = "cell.name = 'motor';";
  int64_t oldCell = 0;
  int32_t newCell = 0;
  std::string unused;
  switch (changed) {
    case StrangerScript::None: return stranger;
    case StrangerScript::Cell:
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "cell.can_delete = 0;", body, "", stranger.script, stranger.missing);
      break;
    case StrangerScript::CellTop:
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "var cell = registercell();", body, "", stranger.script, stranger.missing);
      break;
    case StrangerScript::Channel: {
      const int32_t leak = ChangeEntry(document[6], "channel.name = 'Leak';", "channel.desc", body,
                                       body + "channel.desc", stranger.script, stranger.missing)
                               .second;
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "cell.add_channel('leak');", "",
                      "cell.add_channel(" + std::to_string(leak) + ");", unused, stranger.missing);
      break;
    }
    case StrangerScript::Light: {
      const auto [old, now] =
          ChangeEntry(document[7], "registerlight", "light.r = 0.2;", body, "", stranger.script, stranger.missing);
      for (ordered_json& branch : document[2]) {
        if (!branch.contains("lights")) continue;
        for (ordered_json& light : branch["lights"]) {
          if (light["h"] == old) light["h"] = now;
        }
      }
      return stranger;
    }
  }
  stranger.cellHash = newCell;
  ordered_json* copied = nullptr;
  for (ordered_json& biobit : document[4]) {
    if (biobit["script"] != oldCell) continue;
    biobit["script"] = newCell;
    copied = &biobit;
  }
  if (!copied) return stranger;
  ordered_json copy = *copied;
  copy.erase("cxns");
  for (int g = 1, id = 90000; static_cast<int>(document[4].size()) < cells; ++g) {
    for (int x = -6; x <= 6; ++x) {
      for (int y = std::max(-6, -6 - x); y <= std::min(6, 6 - x) && static_cast<int>(document[4].size()) < cells; ++y) {
        ordered_json biobit = copy;
        biobit["gang"] = g;
        biobit["x"] = x;
        biobit["y"] = y;
        biobit["z"] = -x - y;
        biobit["id"] = id;
        biobit["cid"] = id++;
        document[4].push_back(biobit);
      }
    }
  }
  return stranger;
}

// `piece` written `times` times.
inline std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}
