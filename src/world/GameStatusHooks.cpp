#include "world/GameStatusHooks.h"

namespace {
GameStatusMaker& InstalledMaker() {
  static GameStatusMaker maker;
  return maker;
}
}  // namespace

void SetGameStatusMaker(GameStatusMaker maker) { InstalledMaker() = std::move(maker); }

std::unique_ptr<IGameStatus> MakeGameStatus(GameWindow& window) {
  return InstalledMaker() ? InstalledMaker()(window) : nullptr;
}
