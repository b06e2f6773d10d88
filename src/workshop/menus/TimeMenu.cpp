/*
 * Runs the clock button, its percentage label and the drop-down speed slider. The slider is the
 * centre: keys, wheel and clicks move its selection, and Update passes a changed selection to the
 * dish and rewrites the label from the slider's value. The dish's own speed is read just to skip
 * needless sets and to decide whether Enter may step. Build must run before Update, which uses the
 * slider, clock and label unchecked.
 */
#include "workshop/menus/TimeMenu.h"

#include <algorithm>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/DriverLines.h"
#include "app/Log.h"
#include "app/sound/SoundAsset.h"
#include "app/TextUtils.h"
#include "app/SharedObjects.h"
#include "body/dish/DishEngine.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "world/GameWindow.h"
#include "workshop/WorkshopWindow.h"

namespace {
// Speeds are factors, so 1 reads as 100%. The zero stays first: Build attaches the single-step
// hint to the front notch.
const std::vector<float> kSpeeds = {0, 0.5f, 0.75f, 1, 2, 3, 4};

void SetDishSpeed(DishEngine& dish, float speed) {
  speed = std::clamp(speed, DishEngine::kMinSpeed, DishEngine::kMaxSpeed);
  if (speed != dish.Speed()) dish.SetSpeed(speed);
}
}  // namespace

TimeMenu* TimeMenu::Build(NamedItems& items, GuiList* list) {
  Init(0, 0, 60, 60, list);
  colour = ZelColor{0, 0, 0, kHudBarAlpha};
  inherit.fromParent = false;
  itemSize = Vector2(60, 60);
  clock = AddImageItem(*this, "gfx/menus/icon_clock", 0, "Simulation Speed", "( Mouse wheel )");
  if (clock->Button()) clock->Button()->sounds.press = LoadSoundAsset("sfx/ui/category_open.ogg");
  items["time"] = clock;
  // The percentage stands on the clock face; the bar keeps the clock's width.
  label = Make<ZelGuiLabel>();
  label->Init("100%", FontName::kSmall, 0, 0, list);
  label->centred = true;
  label->SetParent(clock, 2, 2, 0);
  slider = Make<ZelGuiSlider>();
  slider->Init(0, 0, 200, 36, list);
  slider->BuildArt(kSpeeds, "%", true);
  // Centred under the clock, its top edge on the bar's bottom edge.
  slider->centred = true;
  slider->SetParent(this, 2, 4, 0);
  slider->SetPosition(6, slider->size.y / 2);
  slider->HideNow();
  // The front notch is the zero speed, the one at which Enter takes single steps.
  if (!slider->notchItems.empty()) {
    if (ZelGuiTooltip* paused = slider->FindTooltipFor(slider->notchItems.front())) {
      paused->size.x = 200;
      paused->AddText("Press [ ENTER ] to while paused to take single time-steps.");
    }
  }
  return this;
}

void TimeMenu::Update(WorkshopWindow& workshop) {
  if (Pressed(clock)) slider->SetShown(!slider->IsShown());
  const Cursor* cursor = workshop.Objects().cursor;
  // Handled after the clock click, so a right click closes the slider even if both come in the
  // same frame.
  if (cursor != nullptr && cursor->right.pressed) slider->SetShown(false);
  if (slider->IsShown()) {
    MarkItem(clock);
  } else {
    UnmarkItem(clock);
  }
  if (Key::Hit("", KeyCode::kOpenBracket) > 0) slider->CycleSelection(-1);
  if (Key::Hit("", KeyCode::kCloseBracket) > 0) slider->CycleSelection(1);
  const int wheel = cursor != nullptr ? cursor->wheel : 0;
  // One notch per update however far the wheel turned: a wheel value of -3 still moves the
  // selection by -1.
  if (clock->Button() && clock->Button()->pointer.hover && wheel != 0) slider->CycleSelection(wheel < 0 ? -1 : 1);
  DishEngine* dish = workshop.Window().dish.get();
  // The dish is set on a changed selection, not on every update, so a pause made elsewhere is not
  // overwritten by the slider's standing value.
  if (slider->SelectionChanged() && dish != nullptr) SetDishSpeed(*dish, slider->GetValue());
  const std::string text = FormatPercent(slider->GetValue());
  if (text != label->text) {
    label->SetText(text);
    if (DriverLinesOn()) Log("simulation speed " + text);
    if (clock->Button()) clock->Button()->highlightColour.alpha = 0.35f;
  }
  // Tests the dish's speed and not the slider's, so stepping also works when something else
  // stopped the dish.
  if (dish != nullptr && dish->Speed() <= 0 && Key::Hit("", KeyCode::kEnter) > 0) {
    dish->StepOnce();
  }
}

// Moves the slider and label without setting the dish's speed here. As the label is already up to
// date, the next Update sees no new text and neither logs nor lights the clock for it.
void TimeMenu::SetSpeedNotch(float value) {
  if (slider == nullptr) return;
  slider->SetValue(value);
  label->SetText(FormatPercent(slider->GetValue()));
}
