/*
 * Shows a vector picture, either handed in ready-made or built from an SVG asset, as a GUI
 * element. Both ways set the sprite and the element's size; a null picture or an empty path is
 * logged and leaves the current one in place. Draw positions the sprite anew each time, so a place
 * left by another holder of the shared picture does not matter.
 */
#include "gui/widgets/ZelGuiSVG.h"

#include "app/files/Assets.h"
#include "app/Log.h"
#include "geometry/svg/SVG.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "render/DrawLayer.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpritesFromSvg.h"

ZelGuiSVG::ZelGuiSVG() = default;
ZelGuiSVG::~ZelGuiSVG() = default;

ZelGuiSVG* ZelGuiSVG::InitFromSvg(std::shared_ptr<PolySprite> picture, float x, float y, GuiList* list) {
  position = {x, y};
  SetSvg(std::move(picture));
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiSVG::SetSvg(std::shared_ptr<PolySprite> picture) {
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
  // The path is kept as given, while BuildSprite swaps the extension: "ui/a.png" loads "ui/a.svg".
  path = svgPath;
  sprite = BuildSprite(svgPath, svgLayer, scale);
}

std::shared_ptr<PolySprite> ZelGuiSVG::BuildSprite(const std::string& svgPath, const std::string& svgLayer,
                                                   float scale) {
  const SvgRef svg = LoadSvgAsset(StripGuiExtension(svgPath) + ".svg", 0.5f, 0.5f);
  size = {svg->width, svg->height};
  std::vector<std::unique_ptr<PolySprite>> sprites = SpritesFromSvg(svg.get(), scale, svgLayer);
  // A layer that yields no sprites gives null, and Draw then shows nothing.
  if (sprites.empty()) return nullptr;
  // The first sprite becomes the root and the rest its children, in list order. The bounds are
  // computed once all are attached, and Draw reads them for alignToBounds.
  std::shared_ptr<PolySprite> root = std::move(sprites.front());
  for (size_t i = 1; i < sprites.size(); ++i) root->AddChild(std::move(sprites[i]));
  root->ComputeBounds();
  return root;
}

void ZelGuiSVG::Update(ZelCanvas& canvas) {
  ZelGuiElement::Update(canvas);
  if (Button()) Button()->noOverlay = true;
}

void ZelGuiSVG::Draw(DrawLayer& layer) {
  const float a = GetAlpha();
  if (!(a > 0) || !sprite) return;
  Vector2 pos = GetTopLeft();
  ApplyColor(layer);
  // In a transition other than 0 the sprite keeps the alpha it already has.
  if (fade.transition == 0) sprite->color.alpha = colour.alpha * a;
  pos.AddVector(size.HalfCopy());
  // A minX of -20 at scale 2 moves the picture 40 to the right.
  if (alignToBounds) pos.SubtractXY(sprite->minX * sprite->scale, sprite->minY * sprite->scale);
  sprite->SetPositionFromVector(pos);
  sprite->Draw(&layer, true);
  DrawButtonHighlight(layer);
}
