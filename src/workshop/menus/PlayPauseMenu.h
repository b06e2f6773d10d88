#pragma once
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/menus/MenuItems.h"

class WorkshopWindow;
class ZelCanvas;
class ZelGuiGraphic;

// The Play/Edit button: starts and stops the live run ("Play!" and Space).
// On a level that does not let the player back to editing it is hidden and
// Space pauses and resumes the simulation instead.
class PlayPauseMenu : public ZelGuiMenubar {
 public:
  // The element's own Update(canvas) stays callable beside the one below.
  using ZelGuiMenubar::Update;
  PlayPauseMenu* Build(NamedItems& items, GuiList* list);
  void Update(WorkshopWindow& workshop, ZelCanvas& canvas);
  // "Edit" with the stop image while live, "Play" with the play image else.
  void ShowLiveState(bool live);

  ZelGuiGraphic* playItem = nullptr;
  bool playEnabled = true;    // the tooltip in use says how to play
  float rememberedSpeed = 0;  // the speed before Space paused it

 private:
  // The tooltip of a greyed button says why, and shows on hover.
  void ExplainWhyDisabled(bool enabled, ZelCanvas& canvas);
};

// Undo, Redo and Symmetry Mode with their keys, while editing on levels
// that let the player edit limbs.
class EditorControlsMenu : public ZelGuiMenubar {
 public:
  // The element's own Update(canvas) stays callable beside the one below.
  using ZelGuiMenubar::Update;
  EditorControlsMenu* Build(NamedItems& items, GuiList* list);
  void Update(WorkshopWindow& workshop);

  ZelGuiGraphic* undoItem = nullptr;
  ZelGuiGraphic* redoItem = nullptr;
  ZelGuiGraphic* symmetryItem = nullptr;
};
