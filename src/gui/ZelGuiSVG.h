#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/ZelGuiElement.h"

class GuiPolySprite;

// A vector picture in the GUI layout: the triangles of an SVG drawing (the
// first object the root, the others its children), or a picture handed in
// ready-made. Sized by the drawing (or the picture).
class ZelGuiSVG : public ZelGuiElement {
 public:
  ZelGuiSVG();
  ~ZelGuiSVG() override;

  // Position and a ready-made picture (path "manually-set"); none is logged
  // and changes nothing else. Joins the list when one is given.
  ZelGuiSVG* InitFromSvg(std::shared_ptr<GuiPolySprite> picture, float x, float y, GuiList* list = nullptr);
  void SetSvg(std::shared_ptr<GuiPolySprite> picture);
  // Position and the picture of a drawing's layer ("" for all layers).
  ZelGuiSVG* InitFromPath(const std::string& svgPath, const std::string& svgLayer, float x, float y, float scale,
                          GuiList* list = nullptr);
  void LoadByPath(const std::string& svgPath, const std::string& svgLayer, float scale);
  // <path without extension>.svg with its handle at the centre: size = the
  // drawing's width and height; the objects of the layer become the root and
  // its children. None when the file gave no object.
  std::shared_ptr<GuiPolySprite> BuildSprite(const std::string& svgPath, const std::string& svgLayer, float scale);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  std::string path;                       // the SVG path, or "manually-set"
  std::shared_ptr<GuiPolySprite> sprite;  // the root picture (may be shared with its maker)
  bool alignToBounds = false;             // shifted by the lower bounds times the scale
};
