#include "world/GameWorkshop.h"

#include "app/AppState.h"
#include "app/Key.h"
#include "platform/KeyCodes.h"
#include "world/GameWindow.h"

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
  if (WorkshopMaker()) return WorkshopMaker()(window);
  return std::make_unique<StandInWorkshop>(window);
}

void StandInWorkshop::Update(IModeCanvas&) {
  if (Key::Hit("", KeyCode::kSpace) > 0) GameWindow::ToggleLive();
  if (Key::Hit("", KeyCode::kEscape) > 0) window_.StopLiveOrAskToLeave();
}

std::optional<nlohmann::ordered_json> StandInWorkshop::CurrentDesign() const {
  if (current == 0) return std::nullopt;
  return steps[current - 1];
}

void StandInWorkshop::AddStep(const nlohmann::ordered_json& creature) {
  steps.resize(current);
  steps.push_back(creature);
  current = steps.size();
}

void StandInWorkshop::Undo() {
  if (current > 1) --current;
}

void StandInWorkshop::DropUndoneSteps() { steps.resize(current); }
