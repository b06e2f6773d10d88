/*
 * Holds the undo history as a list of designs and a count of those in force. The current design is
 * the last one counted; later ones are undone but kept until AddStep or DropUndoneSteps cuts them
 * off.
 */
#include "world/headless/HeadlessWorkshop.h"

#include <memory>

#include "app/Key.h"
#include "platform/KeyCodes.h"
#include "world/GameWindow.h"

void HeadlessWorkshop::Update(IModeCanvas&) {
  if (Key::Hit("", KeyCode::kSpace) > 0) GameWindow::ToggleLive(window_.Objects());
  if (Key::Hit("", KeyCode::kEscape) > 0) window_.StopLiveOrAskToLeave();
}

std::optional<nlohmann::ordered_json> HeadlessWorkshop::CurrentDesign() const {
  if (current_ == 0) return std::nullopt;
  return steps_[current_ - 1];
}

void HeadlessWorkshop::ReplaceCurrentDesign(const nlohmann::ordered_json& design) {
  if (current_ > 0) steps_[current_ - 1] = design;
}

// Undone steps go first: with 3 steps and one undo, current_ is 2, the third is cut, the new one
// takes its place and current_ is 3 again.
void HeadlessWorkshop::AddStep(const nlohmann::ordered_json& creature) {
  steps_.resize(current_);
  steps_.push_back(creature);
  current_ = steps_.size();
}

// Stops at 1, so the first design stays in force.
void HeadlessWorkshop::Undo() {
  if (current_ > 1) --current_;
}

void HeadlessWorkshop::DropUndoneSteps() { steps_.resize(current_); }

void InstallHeadlessWorkshop() {
  SetGameWorkshopMaker([](GameWindow& window) { return std::make_unique<HeadlessWorkshop>(window); });
}
