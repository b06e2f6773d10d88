#pragma once
#include <string>

#include "platform/gfx/GfxTypes.h"

class DrawLayer;

// What drawing code of this layer asks of the canvas that owns a draw layer
// (the game canvas, in the GUI layer, implements it).
class LayerCanvas {
 public:
  virtual ~LayerCanvas() = default;
  // Whether a point of the layer lands on the screen, with a margin in
  // layer units (scaled by the layer's x scale).
  virtual bool IsOnScreen(const DrawLayer& layer, Vec2f point, float margin) = 0;
  // Canvas zoom + zoom offset + the layer's own zoom.
  virtual float LayerZoom(const DrawLayer& layer) const = 0;
  // The layer of that name, or nullptr.
  virtual DrawLayer* FindLayer(const std::string& name) const = 0;
};
