#include "world/levels/LevelCreatureDocument.h"

#include <utility>
#include <vector>

#include "app/Log.h"
#include "bindings/CreatureFileLimits.h"
#include "platform/data/Json.h"
#include "script/ScriptLimits.h"
#include "world/CreatureFiles.h"
#include "world/levels/LevelBudget.h"

namespace {

// What the parsed document keeps: each value, its texts and its keys. The
// document has kept to the table, so the walk is short.
int64_t KeptBytes(const nlohmann::ordered_json& document) {
  int64_t bytes = 0;
  std::vector<const nlohmann::ordered_json*> open{&document};
  while (!open.empty()) {
    const nlohmann::ordered_json* value = open.back();
    open.pop_back();
    bytes += LevelCreatureSize::kValueBytes;
    if (value->is_string()) bytes += static_cast<int64_t>(value->get_ref<const std::string&>().size());
    if (value->is_array()) {
      for (const auto& element : *value) open.push_back(&element);
    } else if (value->is_object()) {
      for (const auto& [key, member] : value->items()) {
        bytes += static_cast<int64_t>(key.size());
        open.push_back(&member);
      }
    }
  }
  return bytes;
}

// An egg's document must be an array; its one line says no egg was made.
std::optional<nlohmann::ordered_json> ReadDocument(const std::string& text, const std::string& what, bool egg,
                                                   LevelCreatureSize* size) {
  if (text.empty()) {
    Log(egg ? "ERROR: Cannot create egg with an empty json!" : "ERROR: " + what + " is empty; nothing made");
    return std::nullopt;
  }
  if (!CreatureTextFits(text.size(), what)) return std::nullopt;
  // Parsed by its bytes.
  ScriptLimits::ChargeStatements(static_cast<int64_t>(text.size()) / LevelBudget::kTextBytesPerStatement);
  Json::OrderedParseResult parsed = Json::ParseOrdered(text, CreatureFileLimits::ParseLimits());
  if (parsed.pastLimits) {
    Log("ERROR: refused " + what + ": " + parsed.error);
    return std::nullopt;
  }
  if (egg && (!parsed.Ok() || !parsed.value.is_array())) {
    Log("ERROR: " + what + " must be a JSON array; no egg made");
    return std::nullopt;
  }
  if (!parsed.Ok()) {
    Log("ERROR: " + what + " is not JSON: " + parsed.error);
    return std::nullopt;
  }
  if (std::string why = CreatureFileLimits::Check(parsed.value); !why.empty()) {
    Log("ERROR: refused " + what + ": " + why);
    return std::nullopt;
  }
  if (size != nullptr) size->bytes = KeptBytes(parsed.value);
  return std::move(parsed.value);
}

}  // namespace

std::optional<nlohmann::ordered_json> ReadLevelCreatureDocument(const std::string& text, const std::string& what,
                                                                LevelCreatureSize* size) {
  return ReadDocument(text, what, false, size);
}

std::optional<nlohmann::ordered_json> ReadLevelEggDocument(const std::string& text, LevelCreatureSize* size) {
  return ReadDocument(text, "an egg's creature document", true, size);
}
