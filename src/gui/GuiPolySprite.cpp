/*
 * Builds, measures and draws a tree of filled polygons. The stored bounds are a snapshot, so
 * ComputeBounds must run again after vertices or children change. Drawing passes a parent's matrix
 * and alpha down to its children, but not its colour.
 */
#include "gui/GuiPolySprite.h"

#include <algorithm>

#include "geometry/TriPrims.h"
#include "platform/gfx/DrawList.h"

void GuiPolySprite::SetPolygon(std::vector<float> outline) {
  vertices = std::move(outline);
  // Leftover indices would make Draw treat the new outline as a triangle list.
  indices.clear();
}

std::unique_ptr<GuiPolySprite> GuiPolySprite::FromTriPrims(const TriPrims& prims, float scale) {
  auto sprite = std::make_unique<GuiPolySprite>();
  const auto& m = prims.matrix;  // a, b, c, d, e, f
  sprite->vertices.reserve(prims.vertices.size());
  for (size_t i = 0; i + 1 < prims.vertices.size(); i += 2) {
    const float x = prims.vertices[i], y = prims.vertices[i + 1];
    // Applies the affine matrix: x' = a*x + c*y + e and y' = b*x + d*y + f. With a = d = 2, e =
    // 10, the others 0 and scale 0.5, the point (3, 4) becomes (8, 4).
    sprite->vertices.push_back((m[0] * x + m[2] * y + m[4]) * scale);
    sprite->vertices.push_back((m[1] * x + m[3] * y + m[5]) * scale);
  }
  const auto vertexCount = static_cast<int32_t>(sprite->vertices.size() / 2);
  for (size_t i = 0; i + 2 < prims.indices.size(); i += 3) {
    const int32_t a = prims.indices[i], b = prims.indices[i + 1], c = prims.indices[i + 2];
    // Triangles naming a vertex outside the list are dropped, because Draw indexes the vertices
    // without a check.
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    sprite->indices.insert(sprite->indices.end(), {a, b, c});
  }
  sprite->colour = ZelColor(prims.red, prims.green, prims.blue, prims.alpha);
  return sprite;
}

void GuiPolySprite::AddChild(std::unique_ptr<GuiPolySprite> child) {
  if (child) children.push_back(std::move(child));
}

// The flag any tells that a first vertex has seeded the box. Without it, a shape from x = 5 to 9
// would be stretched to the origin. It is shared with the children, and a tree without vertices
// keeps the zeros from ComputeBounds.
void GuiPolySprite::Bounds(float& x0, float& y0, float& x1, float& y1, bool& any) const {
  for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
    const float x = vertices[i], y = vertices[i + 1];
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  for (const auto& child : children) child->Bounds(x0, y0, x1, y1, any);
}

void GuiPolySprite::ComputeBounds() {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Bounds(x0, y0, x1, y1, any);
  minX = x0;
  minY = y0;
  maxX = x1;
  maxY = y1;
  size = {x1 - x0, y1 - y0};
}

void GuiPolySprite::Draw(DrawList& list, float alphaFactor) const {
  const float r = list.ColorR(), g = list.ColorG(), b = list.ColorB();
  const float a = colour.alpha * alphaFactor;
  list.PushMatrix();
  list.Translate(position.x, position.y);
  list.Scale(scale, scale);
  list.SetColor(r * colour.rgb.x, g * colour.rgb.y, b * colour.rgb.z, a);
  if (indices.empty()) {
    list.DrawPolygon(vertices.data(), static_cast<int>(vertices.size() / 2));
  } else {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const float* p = &vertices[static_cast<size_t>(indices[i]) * 2];
      const float* q = &vertices[static_cast<size_t>(indices[i + 1]) * 2];
      const float* s = &vertices[static_cast<size_t>(indices[i + 2]) * 2];
      list.DrawTriangle(p[0], p[1], q[0], q[1], s[0], s[1]);
    }
  }
  // Puts back the caller's colour so that children multiply by that and not by this sprite's.
  // Alpha does accumulate: a parent and child both at 0.5, drawn with factor 1, give the child
  // 0.25.
  list.SetColor(r, g, b);
  for (const auto& child : children) child->Draw(list, a);
  list.PopMatrix();
}
