#pragma once
#include <string>

#include "platform/gfx/GfxTypes.h"

class DrawLayer;

// What the camera needs of the canvas it moves (the game canvas implements
// it through an adapter in the GUI layer; tests use a fake).
class CameraCanvas {
 public:
  virtual ~CameraCanvas() = default;
  // Screen size in pixels.
  virtual Vec2f ScreenSize() const = 0;
  // The canvas camera position, canvas camera units.
  virtual Vec2f CameraPosition() const = 0;
  virtual void SetCameraPosition(Vec2f position) = 0;
  // The canvas zoom.
  virtual float Zoom() const = 0;
  virtual void SetZoom(float zoom) = 0;
  // The layer of that name, or nullptr.
  virtual DrawLayer* FindLayer(const std::string& name) const = 0;
  // A screen point in the layer's coordinates; keeps the layer's matrix as
  // the canvas's matrix copy.
  virtual Vec2f ScreenToLayer(Vec2f point, const DrawLayer* layer) = 0;
  // The mouse in the named layer's coordinates.
  virtual Vec2f MouseOnLayer(const std::string& layerName) = 0;
};
