/*
 * Adapts a ZelCanvas to the CameraCanvas interface by passing each call straight on, with no
 * camera state of its own. A position or zoom set here reaches the layer matrices, and so the
 * point conversions, only when the canvas next runs UpdateProjection.
 */
#pragma once
#include "gui/ZelCanvas.h"
#include "render/CameraCanvas.h"

// The room camera's view of the game canvas.
class ZelCanvasCameraView : public CameraCanvas {
 public:
  explicit ZelCanvasCameraView(ZelCanvas& canvas) : canvas_(canvas) {}
  Vec2f ScreenSize() const override { return canvas_.screenSize; }
  Vec2f CameraPosition() const override { return canvas_.camera; }
  void SetCameraPosition(Vec2f position) override { canvas_.camera = position; }
  float Zoom() const override { return canvas_.zoom; }
  void SetZoom(float zoom) override { canvas_.zoom = zoom; }
  DrawLayer* FindLayer(const std::string& name) const override { return canvas_.FindLayer(name); }
  Vec2f ScreenToLayer(Vec2f point, const DrawLayer* layer) override { return canvas_.ScreenToLayer(point, layer); }
  Vec2f MouseOnLayer(const std::string& layerName) override { return canvas_.MouseOnLayer(layerName); }

 private:
  // Not owned: the canvas must outlive this view.
  ZelCanvas& canvas_;
};
