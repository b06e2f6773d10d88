/*
 * Draws a GuiPolySprite as a GUI element, either built from the triangles of an SVG file or handed
 * in ready-made. Draw writes this element's place into the sprite each time before drawing it, so
 * elements sharing one sprite overwrite each other's position and must not count on it between
 * drawings.
 */
#include "gui/ZelGuiSVG.h"

#include "app/Log.h"
#include "geometry/SVG.h"
#include "gui/GuiPictures.h"
#include "gui/GuiPolySprite.h"
#include "gui/ZelGuiButton.h"
#include "render/DrawLayer.h"

ZelGuiSVG::ZelGuiSVG() = default;
ZelGuiSVG::~ZelGuiSVG() = default;

ZelGuiSVG* ZelGuiSVG::InitFromSvg(std::shared_ptr<GuiPolySprite> picture, float x, float y, GuiList* list) {
  position = {x, y};
  SetSvg(std::move(picture));
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiSVG::SetSvg(std::shared_ptr<GuiPolySprite> picture) {
  if (!picture) {
    Log("ERROR: tried to set gui element to a null svg");
    return;
  }
  path = "manually-set";
  sprite = std::move(picture);
  size = sprite->size;
}

ZelGuiSVG* ZelGuiSVG::InitFromPath(const std::string& svgPath, const std::string& svgLayer, float x, float y,
                                   float scale, GuiList* list) {
  position = {x, y};
  LoadByPath(svgPath, svgLayer, scale);
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiSVG::LoadByPath(const std::string& svgPath, const std::string& svgLayer, float scale) {
  if (svgPath.empty()) {
    Log("ERROR: tried to set gui element to an empty svg path");
    return;
  }
  path = svgPath;
  // Unlike SetSvg with a null picture, a failed build replaces the old sprite with none, and Draw
  // then shows nothing. The size stays as it was if the file itself could not be loaded.
  sprite = BuildSprite(svgPath, svgLayer, scale);
}

std::shared_ptr<GuiPolySprite> ZelGuiSVG::BuildSprite(const std::string& svgPath, const std::string& svgLayer,
                                                      float scale) {
  const SVG* svg = LoadGuiSvg(GuiStripExtension(svgPath) + ".svg");
  if (svg == nullptr) return nullptr;
  // Building also sets this element's size, from the drawing's own measure and not from `scale`: a
  // drawing 100 wide built at scale 2 still gives size.x = 100.
  size = {svg->width, svg->height};
  std::shared_ptr<GuiPolySprite> root;
  // The first group taken becomes the root and the later ones its children, across layers too:
  // three groups give a root with two children.
  auto take = [&](const std::vector<TriPrims>& prims) {
    for (const TriPrims& p : prims) {
      auto part = GuiPolySprite::FromTriPrims(p, scale);
      if (!root) {
        root = std::move(part);
      } else {
        root->AddChild(std::move(part));
      }
    }
  };
  // A layer name the drawing does not have takes nothing, so the result is null although the size
  // has been set.
  if (svgLayer.empty()) {
    for (const auto& [name, prims] : svg->layerTriangles) take(prims);
  } else if (auto it = svg->layerTriangles.find(svgLayer); it != svg->layerTriangles.end()) {
    take(it->second);
  }
  // Done last, once every child has been attached.
  if (root) root->ComputeBounds();
  return root;
}

void ZelGuiSVG::Update(ZelCanvas& canvas) {
  ZelGuiElement::Update(canvas);
  if (button) button->noOverlay = true;
}

void ZelGuiSVG::Draw(DrawLayer& layer) {
  const float a = GetAlpha();
  if (!(a > 0) || !sprite) return;
  Vector2 pos = GetTopLeft();
  ApplyColor(layer);
  if (transition == 0) sprite->colour.alpha = colour.alpha * a;
  pos.AddVector(size.HalfCopy());
  // Subtracting the scaled lower bounds moves the picture so that they fall on the centre point:
  // minX -30 at scale 2 shifts it 60 to the right.
  if (alignToBounds) pos.SubtractXY(sprite->minX * sprite->scale, sprite->minY * sprite->scale);
  sprite->position = pos;
  sprite->Draw(layer);
  DrawButtonHighlight(layer);
}
