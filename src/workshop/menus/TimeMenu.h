#pragma once
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/menus/MenuItems.h"

class WorkshopWindow;
class ZelGuiGraphic;
class ZelGuiLabel;
class ZelGuiSlider;

// The clock button: shows the simulation speed as a percentage, opens a
// slider of seven speeds, steps the speed with [, ] and the wheel over the
// clock, and takes single time steps with Enter while paused.
class TimeMenu : public ZelGuiMenubar {
 public:
  // The element's own Update(canvas) stays callable beside the one below.
  using ZelGuiMenubar::Update;
  TimeMenu* Build(NamedItems& items, GuiList* list);
  void Update(WorkshopWindow& workshop);
  // The slider's notch nearest the value (the game window sets 1 when it
  // returns from a live run); the label follows.
  void SetSpeedNotch(float value);

  ZelGuiSlider* slider = nullptr;
  ZelGuiGraphic* clock = nullptr;
  ZelGuiLabel* label = nullptr;
};
