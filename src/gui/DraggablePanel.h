#pragma once
#include <string>
#include <vector>

#include "gui/ZelGuiShape.h"

// A floating window: a 24-pixel title strip (this element) with a centred
// title, an icon left of it and a close button at its right end, a dark
// line under the strip and a body below. Dragged by its strip, kept at
// least 60 pixels on screen, hidden by its close button, and always drawn
// into the canvas layer "draggable_panel". Subclasses add their widgets to
// `children`.
class DraggablePanel : public ZelGuiShape {
 public:
  DraggablePanel();
  ~DraggablePanel() override;

  // Position and width; the strip is always 24 high and rectangular (the
  // height and kind are not used). Joins the list.
  DraggablePanel* Init(int x, int y, int w, int h, int unusedKind, GuiList* list = nullptr);
  // Strip colour and drag button, title label, icon ("gfx/menus/" +
  // iconName), close button and underline.
  void BuildHeader(const std::string& titleText, const std::string& iconName, float iconScale);
  // The body below the strip, `height` high.
  void AddBody(int height);

  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  std::vector<ZelGuiElement*> children;  // updated and drawn with the panel (not owned)
  ZelGuiShape* closeButton = nullptr;    // owned by the panel
  ZelGuiShape* underline = nullptr;      // owned by the panel
  ZelGuiShape* body = nullptr;           // owned by the panel
  std::string title = "Patterns";        // default title
};
