#pragma once
#include <memory>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class PolySprite;
class ZelGuiLabel;

// A filled shape of one of ten kinds in the element's colour, with up to
// three children centred on it (icon, second icon, label) that it updates
// and draws itself, an optional stretch to a fraction of the screen, and its
// button's highlight drawn after the shape.
//
// Kinds: 0 rectangle, 1 ellipse, 2 diamond, 3..6 triangles pointing up,
// right, down, left, 7 pie slice, 8 regular polygon, 9 arc outline; others
// draw nothing but children and highlight.
class ZelGuiShape : public ZelGuiElement {
 public:
  ZelGuiShape();
  ~ZelGuiShape() override;

  // Position, size and kind; joins the list when one is given.
  ZelGuiShape* Init(int x, int y, int w, int h, int newKind, GuiList* list = nullptr);
  // Store the child and centre it on the shape (anchor modes (2, 2), margin
  // 0, centred). The shape itself as child ends the game.
  ZelGuiElement* SetIcon(ZelGuiElement* element);
  ZelGuiLabel* SetLabel(ZelGuiLabel* newLabel);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  // DrawAll of icon, second icon and label.
  void DrawChildren(DrawLayer& layer);

  int kind = 0;                         // shape kind
  ZelGuiLabel* label = nullptr;         // centred label (not owned: Adopt it)
  ZelGuiElement* icon = nullptr;        // centred icon (not owned)
  ZelGuiElement* secondIcon = nullptr;  // drawn over the icon (set by owners)
  bool stretchWidth = false;            // width follows the screen width
  Vector2 stretchFraction{1, 1};        // share of the device size per axis
  Vector2 stretchExtra;                 // added after the share
  bool stretchHeight = false;           // height follows the screen height
  float arcStart = 0;                   // degrees (kinds 7 and 9)
  float arcEnd = 0;
  int segments = 6;                           // kinds 8 and 9
  float arcThickness = 0;                     // kind 9
  std::unique_ptr<PolySprite> polygonSprite;  // kind 8, built on its first draw
  int polygonStartAngle = 0;                  // degrees, kind 8's first vertex

 protected:
  void DrawKind(DrawLayer& layer);

 private:
  void AttachChild(ZelGuiElement* child);
};
