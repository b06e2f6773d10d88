/*
 * Load only notes the name, and the next Update reads, checks and adopts the creature.
 */
#include "world/PlayerSaveLoadHelper.h"

#include "app/Log.h"
#include "platform/Json.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"

void PlayerSaveLoadHelper::Load(const std::string& creatureName, bool fromServer) {
  name = creatureName;
  if (fromServer) {
    Log("ERROR: the creature server is not available; '" + creatureName + "' was not loaded");
    return;
  }
  pending_ = true;
}

void PlayerSaveLoadHelper::Update() {
  if (!pending_) return;
  // Cleared before the read, so a document that fails is reported once and not tried again each
  // update.
  pending_ = false;
  const std::string text = ReadCreatureFile(name);
  // The checked parse first: it bounds the nesting and never throws.
  const Json::ParseResult parsed = Json::Parse(text);
  if (!parsed.Ok() || !parsed.value.is_array()) {
    Log("ERROR: creature '" + name + "' is not a creature document; not loaded");
    return;
  }
  // Parsed again as ordered_json, which keeps the order of the keys.
  window_.AdoptPlayerCreature(nlohmann::ordered_json::parse(text, nullptr, false));
}
