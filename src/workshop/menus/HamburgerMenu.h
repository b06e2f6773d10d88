#pragma once
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/menus/MenuItems.h"

class NaviMenu;
class WorkshopWindow;
class ZelGuiGraphic;

// The "File" button at the top right and its drop-down row: Save/Load,
// Clear, Patterns, Controls, Options and Exit to Map. Closed while live.
class HamburgerMenu : public ZelGuiMenubar {
 public:
  // The element's own Update(canvas) stays callable beside the one below.
  using ZelGuiMenubar::Update;
  HamburgerMenu* Build(NamedItems& items, GuiList* list);
  void Update(NaviMenu& navi, WorkshopWindow& workshop);
  bool IsOpen() const { return GetSelected() != nullptr; }
  void Close();

  ZelGuiGraphic* hamburgerItem = nullptr;
  ZelGuiMenubar* dropDown = nullptr;  // owned by this bar
  ZelGuiGraphic* save = nullptr;
  ZelGuiGraphic* burn = nullptr;
  ZelGuiGraphic* patterns = nullptr;
  ZelGuiGraphic* controls = nullptr;
  ZelGuiGraphic* options = nullptr;
  ZelGuiGraphic* home = nullptr;
};

// An item-less bar kept hidden; each update it answers a press on the
// "options" item, as the hamburger menu does.
class ExperimentMenu : public ZelGuiMenubar {
 public:
  // The element's own Update(canvas) stays callable beside the one below.
  using ZelGuiMenubar::Update;
  ExperimentMenu* Build();
  void Update(NaviMenu& navi);
};
