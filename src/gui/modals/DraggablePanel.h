#pragma once
#include <string>
#include <vector>

#include "gui/widgets/ZelGuiShape.h"

// A box on screen, by its corners.
struct PanelBox {
  Vector2 topLeft;
  Vector2 bottomRight;
  float Width() const { return bottomRight.x - topLeft.x; }
  float Height() const { return bottomRight.y - topLeft.y; }
};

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

  // The strip and every shown child, as laid out now.
  PanelBox Extent();
  // Moves the panel so that its extent lies in the area; a panel larger
  // than the area keeps its top left (strip, close button) inside.
  void KeepInside(const PanelBox& area);
  // A panel with a smaller form takes it when it is taller than this.
  virtual void FitHeight(float) {}

  std::vector<ZelGuiElement*> children;  // updated and drawn with the panel (not owned)
  ZelGuiShape* closeButton = nullptr;    // owned by the panel
  ZelGuiShape* underline = nullptr;      // owned by the panel
  ZelGuiShape* body = nullptr;           // owned by the panel
  std::string title = "Patterns";        // default title
};
