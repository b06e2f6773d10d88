#pragma once
#include <string>
#include <string_view>

#include "geometry/ZelColor.h"
#include "platform/gfx/DrawList.h"

class LayerCanvas;

// One named, prioritised layer of batched drawing on the game canvas: a
// draw list with a view (position, zoom, parallax, scale, rotation) that
// the canvas turns into the layer's matrix each frame. Only the canvas
// makes layers (ZelCanvas::AddLayer) and it owns them.
class DrawLayer : public DrawList {
 public:
  DrawLayer() = default;
  // Drops the batches; returns the layer.
  DrawLayer& Init();

  // View. Zoom never goes below 0.1 (nor NaN) through SetZoom and CopyView.
  void SetZoom(float z);
  void SetScale(float s) { scale = s; }
  void ScaleBy(float f) { scale *= f; }
  void SetParallax(float x, float y) { parallax = {x, y}; }
  // Copies persistence, screen space, position, parallax, depth factor,
  // scale, zoom and rotation; with `withMatrix` also the current matrix.
  void CopyView(const DrawLayer& source, bool withMatrix);
  void CopyMatrix(const DrawLayer& source);

  // A rectangle along the segment, as two triangles.
  void DrawThickLine(float x1, float y1, float x2, float y2, float thickness);
  // A shape pointed at both ends and `thickness` wide at the middle.
  void DrawTexturedLine(float x1, float y1, float x2, float y2, float thickness);
  // Text in the named font; alignment 0 left, 1 centred, 2 right. A font
  // not yet loaded is reported and loaded, and this call draws nothing; a
  // font that failed to load draws in the default font, or not at all.
  void DrawText(std::string_view text, int x, int y, const std::string& fontName, int alignment);
  using DrawList::DrawText;

  bool screenSpace = false;       // the view ignores the canvas camera
  float zoom = 1;                 // camera layer: added to the canvas zoom; screen space: divides the scale
  Vec2f position;                 // camera layer: added to the camera; screen space: the translation
  Vec2f parallax{1, 1};           // per-axis factor on the camera translation
  float scale = 1;                // drawing units to pixels
  float depthFactor = 1;          // divides the scale of a camera layer (the scale divisor)
  float rotation = 0;             // degrees
  std::string name;               // unique within the canvas
  bool persistent = false;        // batches kept between frames, drawn in layer units (push,
                                  // reset the matrix, draw, pop: the matrix is the view)
  LayerCanvas* canvas = nullptr;  // the owner
  int priority = 0;               // render order, ascending
  bool hidden = false;            // skipped when rendering
};

// The list's colour and alpha from a colour.
void SetDrawColor(DrawList& list, const ZelColor& color);
// The list's colour from a vector's x, y, z; alpha kept.
template <class V>
void SetDrawColorRgb(DrawList& list, const V& rgb) {
  list.SetColor(rgb.x, rgb.y, rgb.z);
}
