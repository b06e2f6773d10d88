#include "world/levels/LevelCreatureDocument.h"

#include <utility>
#include <vector>

#include "app/Log.h"
#include "platform/data/Json.h"
#include "script/ScriptLimits.h"
#include "world/CreatureFiles.h"
#include "world/levels/LevelBudget.h"

namespace {

// One, and one for each comma, colon or opening bracket outside a string:
// a value brings at most three of them (`, "k": [`), so a text that counts
// more than three times the most values holds more than the most values.
size_t StructureCount(const std::string& text) {
  size_t count = 1;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == ',' || c == ':' || c == '[' || c == '{') {
      ++count;
    }
  }
  return count;
}

bool SpriteChildrenKey(const std::string& key) { return key == "children" || key == "cld"; }

}  // namespace

bool LevelCreatureDocumentFits(const nlohmann::ordered_json& document, const std::string& what,
                               LevelCreatureSize* size) {
  LevelCreatureSize seen;
  std::vector<const nlohmann::ordered_json*> open{&document};
  while (!open.empty() && seen.values <= LevelCreatureLimits::kMostValues &&
         seen.spriteChildren <= LevelCreatureLimits::kMostSpriteChildren) {
    const nlohmann::ordered_json* value = open.back();
    open.pop_back();
    ++seen.values;
    seen.bytes += LevelCreatureLimits::kValueBytes;
    if (value->is_string()) seen.bytes += static_cast<int64_t>(value->get_ref<const std::string&>().size());
    if (value->is_array()) {
      for (const auto& element : *value) open.push_back(&element);
    } else if (value->is_object()) {
      for (const auto& [key, member] : value->items()) {
        seen.bytes += static_cast<int64_t>(key.size());
        if (SpriteChildrenKey(key) && member.is_array()) seen.spriteChildren += member.size();
        open.push_back(&member);
      }
    }
  }
  if (seen.values > LevelCreatureLimits::kMostValues) {
    Log("ERROR: refused " + what + ": more than " + std::to_string(LevelCreatureLimits::kMostValues) +
        " values, more than a creature may have");
    return false;
  }
  if (seen.spriteChildren > LevelCreatureLimits::kMostSpriteChildren) {
    Log("ERROR: refused " + what + ": more than " + std::to_string(LevelCreatureLimits::kMostSpriteChildren) +
        " sprite children, more than a creature may have");
    return false;
  }
  if (size != nullptr) *size = seen;
  return true;
}

namespace {

// An egg's document must be an array; its one line says no egg was made.
std::optional<nlohmann::ordered_json> ReadDocument(const std::string& text, const std::string& what, bool egg,
                                                   LevelCreatureSize* size) {
  if (text.empty()) {
    Log(egg ? "ERROR: Cannot create egg with an empty json!" : "ERROR: " + what + " is empty; nothing made");
    return std::nullopt;
  }
  if (!CreatureTextFits(text.size(), what)) return std::nullopt;
  // Looked over and parsed by its bytes.
  ScriptLimits::ChargeStatements(static_cast<int64_t>(text.size()) / LevelBudget::kTextBytesPerStatement);
  if (StructureCount(text) > 3 * LevelCreatureLimits::kMostValues + 1) {
    Log("ERROR: refused " + what + ": more than " + std::to_string(LevelCreatureLimits::kMostValues) +
        " values, more than a creature may have");
    return std::nullopt;
  }
  // The checked reader: bounded depth, no throw.
  Json::OrderedParseResult parsed = Json::ParseOrdered(text);
  if (egg && (!parsed.Ok() || !parsed.value.is_array())) {
    Log("ERROR: " + what + " must be a JSON array; no egg made");
    return std::nullopt;
  }
  if (!parsed.Ok()) {
    Log("ERROR: " + what + " is not JSON: " + parsed.error);
    return std::nullopt;
  }
  if (!LevelCreatureDocumentFits(parsed.value, what, size)) return std::nullopt;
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
