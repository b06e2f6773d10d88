#include "world/CreatureFiles.h"

#include "app/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "platform/Files.h"
#include "platform/Json.h"

namespace {
constexpr size_t kMaxNameLength = 64;

}  // namespace

bool IsCreatureName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

std::string ReadCreatureFile(const std::string& name) {
  if (!IsCreatureName(name)) {
    std::string shown;
    for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
    Log("ERROR: refused creature name '" + shown + "'");
    return "";
  }
  const std::string relative = "creatures/" + name + ".json";
  if (!Files::UserRoot().empty()) {
    std::string own = Files::LoadText(Files::UserRoot() + relative).value_or("");
    if (!own.empty()) return own;
  }
  return LoadTextAsset(relative);
}

std::unique_ptr<Creature> ReadUntrustedCreature(DishEngine& dish, const nlohmann::ordered_json& document) {
  std::unique_ptr<Creature> creature = CreatureDocument::FromJson(document, dish);
  if (!creature) Log("ERROR: the creature document made no creature; nothing placed");
  return creature;
}

std::unique_ptr<Creature> ReadUntrustedCreatureText(DishEngine& dish, const std::string& text, const std::string& what) {
  // The checked reader first: bounded depth, no throw.
  Json::ParseResult parsed = Json::Parse(text);
  if (ErrorIf(!parsed.Ok(), what + " is not JSON: " + parsed.error)) return nullptr;
  return ReadUntrustedCreature(dish, nlohmann::ordered_json::parse(text, nullptr, false));
}
