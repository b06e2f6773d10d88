#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Vector2.h"
#include "render/ZelColor.h"

class DrawList;
struct TriPrims;

// A filled polygon picture for the GUI: triangles (or one convex outline)
// in a colour, placed at a position with a scale, with child pictures drawn
// in its frame. The SVG element and the polygon shape draw through it.
class GuiPolySprite {
 public:
  // The outline as a convex polygon (x0, y0, x1, y1, ...), drawn as a fan.
  void SetPolygon(std::vector<float> outline);
  // The triangles of one drawing object, its matrix applied, times scale.
  static std::unique_ptr<GuiPolySprite> FromTriPrims(const TriPrims& prims, float scale);
  // Adds a child once; it is drawn after this sprite, in its frame.
  void AddChild(std::unique_ptr<GuiPolySprite> child);
  // minX, minY, maxX, maxY and size over the vertices, children included.
  void ComputeBounds();
  // Draws at position with scale, colour times the list's colour, alpha
  // times alphaFactor; then the children.
  void Draw(DrawList& list, float alphaFactor = 1) const;

  std::vector<float> vertices;      // x, y per vertex
  std::vector<int32_t> indices;     // three per triangle; empty: vertices form one convex outline
  ZelColor colour;                  // fill colour and alpha
  Vector2 position;                 // where the origin is drawn
  float scale = 1;                  // drawing scale
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // bounds after ComputeBounds
  Vector2 size;                     // (maxX - minX, maxY - minY)
  std::vector<std::unique_ptr<GuiPolySprite>> children;

 private:
  void Bounds(float& x0, float& y0, float& x1, float& y1, bool& any) const;
};
