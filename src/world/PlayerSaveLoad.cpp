/*
 * Keeps one installed maker in a slot of the shared application state and builds each window's
 * helper through it; appState must exist first, and the maker must be installed before a window
 * asks.
 */
#include "world/PlayerSaveLoad.h"

#include "app/AppState.h"
#include "platform/Fatal.h"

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
  if (!SaveLoadMaker()) Fatal("ERROR: no player save and load is installed for the game window");
  return SaveLoadMaker()(window);
}
