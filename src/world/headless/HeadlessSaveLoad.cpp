/*
 * Delivers a player creature to the game window in two stages. Load or SetPendingCreature leaves
 * something pending, and Update reads the file if one was asked for and hands the design over once
 * the window has a dish.
 */
#include "world/headless/HeadlessSaveLoad.h"

#include <memory>
#include <utility>

#include "app/Log.h"
#include "platform/data/Json.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"

std::shared_ptr<HttpRequest> HeadlessSaveLoad::Save(const std::string& name, bool) {
  Log("ERROR: creature files are not available; '" + name + "' was not saved");
  return nullptr;
}

// Nothing is read here: the next Update does that, and LoadPending is true until then. The name is
// kept even when a server load is refused.
void HeadlessSaveLoad::Load(const std::string& creatureName, bool fromServer) {
  name_ = creatureName;
  if (fromServer) {
    Log("ERROR: the creature server is not available; '" + creatureName + "' was not loaded");
    return;
  }
  pendingFile_ = true;
}

std::shared_ptr<HttpRequest> HeadlessSaveLoad::Delete(const std::string& name, bool) {
  Log("ERROR: creature files are not available; '" + name + "' was not deleted");
  return nullptr;
}

void HeadlessSaveLoad::SetPendingCreature(std::optional<nlohmann::ordered_json> creature) {
  pending_ = std::move(creature);
}

void HeadlessSaveLoad::Update() {
  if (pendingFile_) {
    pendingFile_ = false;
    const std::string text = ReadCreatureFile(name_);
    // The checked parse first: it bounds the nesting and never throws.
    Json::OrderedParseResult parsed = Json::ParseOrdered(text);
    // A file that fails this test leaves a design that was already pending in place.
    if (!parsed.Ok() || !parsed.value.is_array()) {
      Log("ERROR: creature '" + name_ + "' is not a creature document; not loaded");
    } else {
      pending_ = std::move(parsed.value);
    }
  }
  // Without a dish the design stays pending and is tried again at the next update. The reset is
  // needed because an optional still holds a value after that value is moved from.
  if (pending_ && window_.HasDish()) {
    window_.AdoptPlayerCreature(std::move(*pending_));
    pending_.reset();
  }
}

void InstallHeadlessSaveLoad() {
  SetPlayerSaveLoadMaker([](GameWindow& window) { return std::make_unique<HeadlessSaveLoad>(window); });
}
