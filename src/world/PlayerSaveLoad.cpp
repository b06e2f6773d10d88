#include "world/PlayerSaveLoad.h"

#include "app/AppState.h"
#include "app/Log.h"
#include "platform/Json.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"

namespace {
struct InstalledSaveLoadMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kSaveLoadMaker;
  PlayerSaveLoadMaker make;
};

PlayerSaveLoadMaker& SaveLoadMaker() { return appState->Owned<InstalledSaveLoadMaker>().make; }
}  // namespace

void SetPlayerSaveLoadMaker(PlayerSaveLoadMaker maker) { SaveLoadMaker() = std::move(maker); }

bool HasPlayerSaveLoadMaker() { return static_cast<bool>(SaveLoadMaker()); }

std::unique_ptr<IPlayerSaveLoad> MakePlayerSaveLoad(GameWindow& window) {
  if (SaveLoadMaker()) return SaveLoadMaker()(window);
  return std::make_unique<StandInSaveLoad>(window);
}

std::shared_ptr<HttpRequest> StandInSaveLoad::Save(const std::string& name, bool) {
  Log("ERROR: creature files are not available; '" + name + "' was not saved");
  return nullptr;
}

void StandInSaveLoad::Load(const std::string& creatureName, bool fromServer) {
  name_ = creatureName;
  if (fromServer) {
    Log("ERROR: the creature server is not available; '" + creatureName + "' was not loaded");
    return;
  }
  pendingFile_ = true;
}

std::shared_ptr<HttpRequest> StandInSaveLoad::Delete(const std::string& name, bool) {
  Log("ERROR: creature files are not available; '" + name + "' was not deleted");
  return nullptr;
}

void StandInSaveLoad::SetPendingCreature(std::optional<nlohmann::ordered_json> creature) {
  pending_ = std::move(creature);
}

void StandInSaveLoad::Update() {
  if (pendingFile_) {
    pendingFile_ = false;
    const std::string text = ReadCreatureFile(name_);
    // The checked parse first: it bounds the nesting and never throws.
    const Json::ParseResult parsed = Json::Parse(text);
    if (!parsed.Ok() || !parsed.value.is_array()) {
      Log("ERROR: creature '" + name_ + "' is not a creature document; not loaded");
    } else {
      pending_ = nlohmann::ordered_json::parse(text, nullptr, false);
    }
  }
  if (pending_ && window_.HasDish()) {
    window_.AdoptPlayerCreature(*pending_);
    pending_.reset();
  }
}
