/*
 * Keeps one installed maker in a slot of the shared application state, so appState must exist
 * before a call here, and a maker must be installed before the first window asks for its workshop.
 */
#include "world/GameWorkshop.h"

#include "app/AppState.h"
#include "platform/Fatal.h"

namespace {
struct InstalledWorkshopMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kWorkshopMaker;
  GameWorkshopMaker make;
};

GameWorkshopMaker& WorkshopMaker() { return appState->Owned<InstalledWorkshopMaker>().make; }
}  // namespace

void SetGameWorkshopMaker(GameWorkshopMaker maker) { WorkshopMaker() = std::move(maker); }

bool HasGameWorkshopMaker() { return static_cast<bool>(WorkshopMaker()); }

std::unique_ptr<IGameWorkshop> MakeGameWorkshop(GameWindow& window) {
  if (!WorkshopMaker()) Fatal("ERROR: no workshop is installed for the game window");
  return WorkshopMaker()(window);
}
