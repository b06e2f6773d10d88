#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class PolySprite;

// A vector picture in the GUI layout: the triangle sprites of an SVG
// drawing (the first the root, the others its children), or a sprite handed
// in ready-made. Sized by the drawing (or by the sprite).
class ZelGuiSVG : public ZelGuiElement {
 public:
  ZelGuiSVG();
  ~ZelGuiSVG() override;

  // Position and a ready-made sprite (path "manually-set"); none is logged
  // and changes nothing else. Joins the list when one is given.
  ZelGuiSVG* InitFromSvg(std::shared_ptr<PolySprite> picture, float x, float y, GuiList* list = nullptr);
  void SetSvg(std::shared_ptr<PolySprite> picture);
  // Position and the sprites of a drawing's layer ("" for all layers).
  ZelGuiSVG* InitFromPath(const std::string& svgPath, const std::string& svgLayer, float x, float y, float scale,
                          GuiList* list = nullptr);
  void LoadByPath(const std::string& svgPath, const std::string& svgLayer, float scale);
  // <path without extension>.svg with its handle at the centre: size = the
  // drawing's width and height; the sprites of the layer become the root and
  // its children. None when the file gave no sprite.
  std::shared_ptr<PolySprite> BuildSprite(const std::string& svgPath, const std::string& svgLayer, float scale);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  std::string path;                    // the SVG path, or "manually-set"
  std::shared_ptr<PolySprite> sprite;  // the root sprite (may be shared with its maker)
  bool alignToBounds = false;          // shifted by the lower bounds times the scale
};
