/*
 * Builds poly sprites from the triangles an SVG drawing already holds, one for each TriPrims of
 * the chosen layers; the caller owns them and the drawing stays unchanged.
 */
#include "render/sprites/SpritesFromSvg.h"

#include <algorithm>

#include "app/Log.h"
#include "geometry/svg/SVG.h"

std::vector<std::unique_ptr<PolySprite>> SpritesFromSvg(const SVG* drawing, float scale, const std::string& layerName) {
  std::vector<std::unique_ptr<PolySprite>> out;
  if (drawing == nullptr) return out;
  for (const auto& [name, triangles] : drawing->layerTriangles) {
    if (!layerName.empty() && layerName != name) continue;
    if (auto objects = drawing->layers.find(name); objects != drawing->layers.end()) {
      for (const auto& object : objects->second) {
        if (object->tagName == "circle")
          Log("ERROR: Support for circle SVGs has been discontinued. Orvyn: change the loader to turn it into a path!");
      }
    }
    for (const TriPrims& prims : triangles) {
      auto sprite = std::make_unique<PolySprite>();
      // Scales a copy, since the drawing is const and the next call may use another scale. The
      // indices only point at vertices, so they need no scaling.
      std::vector<float> vertices = prims.vertices;
      for (float& v : vertices) v *= scale;
      sprite->SetTriangles(vertices, prims.indices);
      sprite->layerName = name;
      // Fill parts are clamped to 0..1; alpha is passed on as it stands.
      sprite->color.rgb = {std::clamp(prims.red, 0.0f, 1.0f), std::clamp(prims.green, 0.0f, 1.0f),
                           std::clamp(prims.blue, 0.0f, 1.0f)};
      sprite->color.alpha = prims.alpha;
      out.push_back(std::move(sprite));
    }
  }
  return out;
}
