#include "world/races/RaceEnd.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "app/Log.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/InterfaceStyle.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/data/Numbers.h"
#include "world/races/ContestantTimeTable.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"
#include "world/levels/LevelObjective.h"

namespace {

constexpr int kBarHeight = 190;
constexpr float kButtonWidth = 160;
// Kept clear at the message's ends where it must wrap.
constexpr float kMessageMargin = 16;

// Sends a level event to the game's level.
void SendEvent(const SharedObjects& objects, const char* name) {
  GameWindow* window = CurrentGameWindow(objects);
  if (Level* level = window != nullptr ? window->PlayedLevel() : nullptr) level->RunScriptEvent(Level::kEvent, name);
}

}  // namespace

RaceEnd::RaceEnd(const SharedObjects& objects) : timer(NewTimer(kDelayMs, false)), objects_(objects) {
  timer.paused = true;
  SetMessage("Level complete!");
}

RaceEnd::~RaceEnd() = default;

void RaceEnd::Build(GuiList* list) {
  bar_ = std::make_unique<ZelGuiShape>();
  bar_->Init(0, -kBarHeight, static_cast<int>(GuiDeviceSize().x) - ContestantTimeTable::kWidth, kBarHeight, 0, list);
  bar_->SetAnchorModeX(-1);
  bar_->SetAnchorModeY(5);
  bar_->SetAnchorFactor(1, 1);
  // Its width follows the window, which may change size while it waits.
  bar_->stretchWidth = true;
  bar_->stretchExtra.x = -static_cast<float>(ContestantTimeTable::kWidth);
  bar_->colour = ZelColor(0, 0, 0, 0.95f);
  bar_->HideNow();
  ZelGuiShape** buttons[] = {&back_, &next_};
  const char* texts[] = {"< back", "replay?"};
  for (int i = 0; i < 2; ++i) {
    ZelGuiShape* button = bar_->Make<ZelGuiShape>();
    button->Init(i == 0 ? -80 : 80, 40, static_cast<int>(kButtonWidth), 70, 0, list);
    button->SetParent(bar_.get(), 2, 2, 0);
    button->centred = true;
    button->colour = ZelColor(0, 0, 0, 0);
    button->AddButton(true);
    auto* text = button->Make<ZelGuiLabel>();
    text->Init(texts[i], FontName::kPixel, 0, -3);
    text->colour.CopyFrom(InterfaceStyle::highlightColour);
    button->SetLabel(text);
    *buttons[i] = button;
    nextLabel_ = text;
  }
  label_ = bar_->Make<ZelGuiLabel>();
  label_->Init("", FontName::kBold, 0, -32, list);
  label_->SetParent(bar_.get(), 2, 2, 0);
  label_->centred = true;
  label_->colour.CopyFrom(InterfaceStyle::highlightColour);
  label_->SetText("- " + message + " -");
  // The times fill the corner right of the bar.
  table_ = ContestantTimeTable::Build(kBarHeight, list);
  table_->SetParent(bar_.get(), 3, -1, 0);
}

void RaceEnd::SetNextText(const std::string& text) {
  if (nextLabel_ != nullptr) nextLabel_->SetText(text, -1);
}

void RaceEnd::Show(const std::string& text) {
  timer.remaining = timer.duration;
  timer.done = false;
  timer.paused = false;
  SetMessage(text);
}

void RaceEnd::Update(ZelCanvas* canvas) {
  if (shown && bar_ && canvas != nullptr && bar_->GetAlpha() > 0) {
    // The bar and the table right of it fill the bottom of the screen.
    const Vec2f mouse = canvas->MouseOnLayer(bar_->layerName);
    const Vector2 top = bar_->GetTopLeft();
    if (mouse.y >= top.y && mouse.y < top.y + bar_->size.y && mouse.x >= top.x) MarkGuiBusy();
  }
  if (canvas != nullptr && back_ != nullptr) {
    layout_.Note("back", *back_, *canvas);
    layout_.Note("next", *next_, *canvas);
    layout_.Note("message", *label_, *canvas);
  }
  if (shown && back_ != nullptr) {
    if (back_->Button() && back_->Button()->pointer.clicked) SendEvent(objects_, "level_complete_back");
    if (next_->Button() && next_->Button()->pointer.clicked) SendEvent(objects_, "level_complete_next");
  }
  // Only a race puts times in the table: a level that has none shows no
  // table, and its bar takes the whole width.
  const bool race = !times.empty();
  if (table_) table_->SetShown(race);
  if (bar_) bar_->stretchExtra.x = race ? -static_cast<float>(ContestantTimeTable::kWidth) : 0;
  if (bar_) FitToBar(GuiDeviceSize().x + bar_->stretchExtra.x);
  if (timer.Update() && !shown) {
    shown = true;
    ++showings;
    if (bar_) bar_->SetShown(true);
  }
}

void RaceEnd::FitToBar(float width) {
  if (back_ == nullptr || next_ == nullptr || label_ == nullptr) return;
  // A window too narrow for the bar beside the times (640 pixels leave it
  // 210): the buttons share the bar's width and the message wraps inside
  // it, so that none of them runs off the left edge or under the table.
  const float buttonWidth = std::min(kButtonWidth, std::floor(width / 2));
  back_->size.x = buttonWidth;
  back_->position.x = -buttonWidth / 2;
  next_->size.x = buttonWidth;
  next_->position.x = buttonWidth / 2;
  label_->WrapToFit(width - 2 * kMessageMargin);
}

void RaceEnd::Hide() {
  shown = false;
  timer.paused = true;
  times.clear();
  if (table_) table_->ClearRows();
  if (bar_) {
    bar_->HideNow();
    if (bar_->Button()) bar_->Button()->ClearState();
  }
}

void RaceEnd::SetMessage(const std::string& text) {
  if (text.empty()) return;
  message = text;
  if (label_ != nullptr) label_->SetText("- " + message + " -");
}

void RaceEnd::AddContestantTime(const std::string& contestant, float milliseconds) {
  if (times.size() >= kRows) return;
  const std::string formatted = FormatMilliseconds(ToIntChecked(milliseconds));
  times.emplace_back(contestant, milliseconds);
  if (table_) table_->AddResult(contestant, formatted);
  Log("Contestant '" + contestant + "' finished in with time " + formatted);
}
