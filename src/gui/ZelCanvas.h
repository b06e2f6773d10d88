#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"

class Image;
class ShaderEffect;

// The drawing surface of one game mode: a canvas that owns named,
// prioritised draw layers, computes each layer's view from the camera and
// the screen size, renders the layers in priority order (optionally with a
// full-screen effect under a cut-off) and converts points between the
// screen and a layer.
class ZelCanvas : public Canvas, public LayerCanvas {
 public:
  // Screen size = the device size; offset (0, 0); zoom 1.
  ZelCanvas();
  ~ZelCanvas() override;

  // Draws to the window, prints "NEW ZELCANVAS", adds "main" (0) and the
  // screen-space "hud" (50). Returns the canvas.
  ZelCanvas& Init();
  // A new layer; a name in use prints "tried to re-add layer <name>" and
  // gives the existing layer unchanged.
  DrawLayer* AddLayer(const std::string& name, int priority, bool persistent, float scale);
  // The layer of that name, or nullptr.
  DrawLayer* FindLayer(const std::string& name) const override;
  // Every layer in ascending priority (insertion order within a priority).
  const std::vector<DrawLayer*>& LayerOrder();

  // Screen size, viewport, scissor and projection for a window of that size.
  void Resize(int width, int height);
  // Recomputes the canvas matrix and every layer's view matrix.
  void UpdateProjection();
  // UpdateProjection; non-persistent layers dropped; colours to opaque white.
  void BeginFrame();
  void ResetOffset();
  // camera = -(target * layer scale / layer parallax) per axis.
  void SetCameraOnLayer(Vec2f target, const std::string& layerName);
  void SetCameraOnLayerObject(Vec2f target, const DrawLayer& layer);
  void SetShaderEffect(ShaderEffect* effect) { shaderEffect = effect; }

  void RenderLayers();
  void RenderLayer(DrawLayer& layer);

  // Conversions; rotation is not undone. They copy the layer's matrix into `matrix`.
  Vec2f ScreenToLayer(Vec2f point, const DrawLayer* layer);
  Vec2f LayerToScreen(Vec2f point, const DrawLayer& layer);
  Vec2f LayerToScreenScale(Vec2f v, const DrawLayer& layer);
  Vec2f ScreenToLayerScale(Vec2f v, const DrawLayer& layer);
  Vec2f MouseOnLayerObject(const DrawLayer* layer);
  Vec2f MouseOnLayer(const std::string& layerName);
  bool IsOnScreen(const DrawLayer& layer, Vec2f point, float margin) override;
  float LayerZoom(const DrawLayer& layer) const override;
  // The scale of a world layer at that viewing distance (<= 0: the current one).
  float GetLayerScale(const DrawLayer& layer, float zoom) const;
  float GetTotalZoom(const DrawLayer& layer) const { return this->zoom + layer.zoom; }

  // Where the mouse is, in window pixels, when something other than the
  // game's cursor should say so. Without one the game's cursor position is
  // read, and (0, 0) while there is no cursor.
  static void SetCursorSource(std::function<std::optional<Vec2f>()> source);

  Vec2f screenSize;                      // pixels
  Vec2f offset;                          // screen-space shift of the whole canvas
  float zoom = 1;                        // camera zoom
  float zoomOffset = 0;                  // added to the zoom of every camera layer
  Vec2f camera;                          // camera position, world units
  float rotation = 0;                    // degrees, added to camera layers' rotation
  Affine2D matrix;                       // scratch copy of the last converted layer's matrix
  ShaderEffect* shaderEffect = nullptr;  // not owned
  std::unique_ptr<Image> effectImageA, effectImageB;

 private:
  std::map<std::string, std::unique_ptr<DrawLayer>> layers_;
  std::map<int, std::vector<DrawLayer*>> priorities_;
  std::vector<DrawLayer*> order_;
  // The entry FindLayer found last (entries are never removed).
  mutable const std::pair<const std::string, std::unique_ptr<DrawLayer>>* lastFound_ = nullptr;
};
