#pragma once
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiMenubar.h"

class Creature;
class WorkshopWindow;
class ZelCanvas;
class ZelGuiShape;

// The invisible round button over the player creature's core: a click
// switches the workshop between body and brain mode; hovering shows
// "Brain" or "Body" with "( Click to edit )".
class CoreButton : public ZelGuiMenubar {
 public:
  // Layer units of the core the button covers, whatever the zoom.
  static constexpr float kCoreSize = 14.0f;

  CoreButton();
  ~CoreButton() override;

  // Hidden, silent, joined to the list.
  CoreButton* Build(GuiList* list);
  // Follows the core on screen; a click toggles the workshop's mode.
  void Update(WorkshopWindow& workshop, ZelCanvas& canvas);
  // The GUI list's pass leaves the button alone: updated twice in one
  // update, its button would forget the click of the first pass, and its
  // own hover would count as a menu that took the mouse first.
  void Update(ZelCanvas&) override {}
  void SetTitleBrain();
  void SetTitleBody();

  ZelGuiShape* core = nullptr;  // the one item (owned by the button)

 private:
  void SetTitle(const char* title);
};

// The creature is in the world by its core: not destroyed, the core intact
// and not cut off.
bool CoreInWorld(const Creature* creature);
