/*
 * Keeps one maker in a slot of appState, which must exist before these calls; the caller owns the
 * result and must allow for null.
 */
#include "world/GameStatusHooks.h"

#include "app/AppState.h"

namespace {
struct InstalledStatusMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kGameStatusMaker;
  GameStatusMaker make;
};

GameStatusMaker& InstalledMaker() { return appState->Owned<InstalledStatusMaker>().make; }
}  // namespace

void SetGameStatusMaker(GameStatusMaker maker) { InstalledMaker() = std::move(maker); }

bool HasGameStatusMaker() { return static_cast<bool>(InstalledMaker()); }

std::unique_ptr<IGameStatus> MakeGameStatus(GameWindow& window) {
  return InstalledMaker() ? InstalledMaker()(window) : nullptr;
}
