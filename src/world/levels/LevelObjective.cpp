/*
 * Builds the box hidden and, on each update, eases its width toward the label's and sets the
 * fade's slide to minus that width. Build supplies the label that the other methods measure;
 * without one they skip the text and its wrapping.
 */
#include "world/levels/LevelObjective.h"

#include <algorithm>

#include "app/FontNames.h"
#include "app/MathUtils.h"
#include "app/time/Timer.h"
#include "gui/widgets/ZelGuiLabel.h"

namespace {

constexpr int kObjectiveGold = 0xE8AB31;
constexpr float kStartWidth = 166;
constexpr float kTextPadding = 56;
constexpr float kWidthRate = 0.3f;
constexpr float kHeight = 60;
// Above and below the lines of a wrapped text that a 60-high box cannot hold.
constexpr float kLinePadding = 8;

}  // namespace

std::unique_ptr<LevelObjective> LevelObjective::Build(GuiList* list) {
  auto box = std::make_unique<LevelObjective>();
  box->Init(0, 0, static_cast<int>(kStartWidth), static_cast<int>(kHeight), 0, list);
  box->colour = ZelColor(0, 0, 0, 0.95f);
  auto* label = box->Adopt(std::make_unique<ZelGuiLabel>());
  label->Init("", FontName::kRegular, 0, 0);
  box->SetLabel(label);
  label->colour = ZelColor::NewHex(kObjectiveGold);
  box->fade.transition = 1;
  box->fade.slide = Vector2(-kStartWidth, 0);
  box->HideNow();
  return box;
}

void LevelObjective::SetText(const std::string& text) {
  if (text.empty()) {
    SetShown(false);
    return;
  }
  SetShown(true);
  if (label != nullptr) label->SetText(text);
}

void LevelObjective::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  // A label 100 wide makes the target 156, approached by 0.3 a step.
  const float target = (label != nullptr ? label->size.x : 0.0f) + kTextPadding;
  size.x = Approach(size.x, target, kWidthRate, 1);
  fade.slide = Vector2(-size.x, 0);
}

void LevelObjective::FitLeftOf(float right) {
  if (label == nullptr) return;
  label->WrapToFit(right - GetTopLeft().x - kTextPadding);
  // Up to a label height of 44 the box stays 60 high (44 + 16); a label 70 high makes it 86.
  size.y = std::max(kHeight, label->size.y + 2 * kLinePadding);
}

// Clamped first, so ClockText gets no negative value.
std::string FormatMilliseconds(int32_t milliseconds) { return ClockText(std::max(milliseconds, 0)); }
