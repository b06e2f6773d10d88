/*
 * Copies a layer's view with its zoom held at 0.1 or more, and turns thick lines, tapered lines
 * and named-font text into draw list batches. Both line shapes take their half-width offset from
 * one helper and emit two triangles. Text looks its font up in FontTable on each call, so a font
 * loaded by one call is drawn from the next.
 */
#include "render/DrawLayer.h"

#include <cmath>

#include "app/Log.h"
#include "platform/gfx/BitmapFont.h"
#include "render/FontTable.h"

DrawLayer& DrawLayer::Init() {
  Reset();
  return *this;
}

// Tests for greater, so NaN compares false and becomes 0.1.
void DrawLayer::SetZoom(float z) { zoom = z > 0.1f ? z : 0.1f; }

void DrawLayer::CopyView(const DrawLayer& source, bool withMatrix) {
  persistent = source.persistent;
  screenSpace = source.screenSpace;
  position = source.position;
  parallax = source.parallax;
  depthFactor = source.depthFactor;
  scale = source.scale;
  // Clamped again because zoom is a public field that can be set without SetZoom.
  zoom = source.zoom > 0.1f ? source.zoom : 0.1f;
  rotation = source.rotation;
  if (withMatrix) CopyMatrix(source);
}

void DrawLayer::CopyMatrix(const DrawLayer& source) { SetMatrix(source.Matrix()); }

namespace {
// Half-thickness offsets along the segment's perpendicular.
void Perpendicular(float x1, float y1, float x2, float y2, float thickness, float& c, float& s) {
  const float half = thickness * 0.5f;
  // From (0, 0) to (10, 0) with thickness 4, a is 180 and p 270 degrees, so the offset is about
  // (0, -2).
  const float a = std::atan2(y1 - y2, x1 - x2) * 57.29578f;
  const float p = (a + 90.0f) * 0.017453292f;
  c = half * std::cos(p);
  s = half * std::sin(p);
}
}  // namespace

void DrawLayer::DrawThickLine(float x1, float y1, float x2, float y2, float thickness) {
  float c, s;
  Perpendicular(x1, y1, x2, y2, thickness, c, s);
  const float p0x = x1 + c, p0y = y1 + s, p1x = x1 - c, p1y = y1 - s;
  const float p2x = x2 + c, p2y = y2 + s, p3x = x2 - c, p3y = y2 - s;
  // The triangles share the diagonal p0 to p3 and so fill the rectangle between them.
  BeginPrimitives(3);
  AddVertex(p0x, p0y, 0.5f, 0);
  AddVertex(p1x, p1y, 1, 1);
  AddVertex(p3x, p3y, 0, 1);
  AddVertex(p0x, p0y, 0.5f, 0);
  AddVertex(p2x, p2y, 1, 1);
  AddVertex(p3x, p3y, 0, 1);
}

void DrawLayer::DrawTexturedLine(float x1, float y1, float x2, float y2, float thickness) {
  float c, s;
  Perpendicular(x1, y1, x2, y2, thickness, c, s);
  const float mx = (x1 + x2) * 0.5f, my = (y1 + y2) * 0.5f;
  BeginPrimitives(3);
  AddVertex(x1, y1, 0.5f, 0);
  AddVertex(mx + c, my + s, 1, 1);
  AddVertex(x2, y2, 0, 1);
  AddVertex(x1, y1, 0.5f, 0);
  AddVertex(mx - c, my - s, 1, 1);
  AddVertex(x2, y2, 0, 1);
}

void DrawLayer::DrawText(std::string_view text, int x, int y, const std::string& fontName, int alignment) {
  if (fontName.empty()) return;
  const BitmapFont* font = FontTable::Find(fontName);
  if (font == nullptr) {
    if (!FontTable::Failed(fontName)) {
      Log("ERROR: Font '" + fontName + "' not loaded, attempting to load...");
      // Get remembers a failure, so the next call either finds the font or takes the default
      // below.
      FontTable::Get(fontName);
      return;
    }
    // Failed before: no file access and no message on every call.
    font = FontTable::DefaultFont();
    if (font == nullptr) return;
  }
  const float alignX = alignment == 1 ? 0.5f : (alignment == 2 ? 1.0f : 0.0f);
  DrawList::DrawText(text, static_cast<float>(x), static_cast<float>(y), alignX, font);
}

void SetDrawColor(DrawList& list, const ZelColor& color) {
  list.SetColor(color.rgb.x, color.rgb.y, color.rgb.z, color.alpha);
}
