/*
 * Keeps a mode's draw layers in a name map that owns them, a priority map that sorts them and a
 * flat list built from the second for drawing. BeginFrame starts a frame: it recomputes each
 * layer's matrix from camera, zoom and screen size and resets the layers that are not persistent.
 * RenderLayers later puts the layers out from low priority to high. The conversions read the
 * stored matrices, so a change of camera or zoom reaches them only once UpdateProjection has run
 * again.
 */
#include "gui/ZelCanvas.h"

#include <cmath>

#include "app/AppState.h"
#include "app/Log.h"
#include "gui/GuiInput.h"
#include "platform/ConsolePrint.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "render/ShaderEffect.h"

namespace {
// Lives in the AppState rather than in a canvas, so one source serves every canvas under that
// AppState.
struct CanvasCursorSource {
  static constexpr SharedSlot kSlot = SharedSlot::kCursorSource;
  std::function<std::optional<Vec2f>()> read;
};

std::function<std::optional<Vec2f>()>& CursorSource() { return appState->Owned<CanvasCursorSource>().read; }
}  // namespace

void ZelCanvas::SetCursorSource(std::function<std::optional<Vec2f>()> source) { CursorSource() = std::move(source); }

ZelCanvas::ZelCanvas() : screenSize{static_cast<float>(Gfx::DeviceWidth()), static_cast<float>(Gfx::DeviceHeight())} {}

ZelCanvas::~ZelCanvas() = default;

ZelCanvas& ZelCanvas::Init() {
  SetRenderTarget(nullptr);
  Log("NEW ZELCANVAS");
  AddLayer("main", 0, false, 1);
  AddLayer("hud", 50, false, 1)->screenSpace = true;
  return *this;
}

DrawLayer* ZelCanvas::AddLayer(const std::string& name, int priority, bool persistent, float scale) {
  if (auto it = layers_.find(name); it != layers_.end()) {
    ConsolePrint("tried to re-add layer " + name);
    return it->second.get();
  }
  auto layer = std::make_unique<DrawLayer>();
  layer->Init();
  layer->name = name;
  layer->persistent = persistent;
  layer->canvas = this;
  layer->priority = priority;
  layer->scale = scale;
  DrawLayer* raw = layer.get();
  layers_[name] = std::move(layer);
  priorities_[priority].push_back(raw);
  // LayerOrder rebuilds only an empty list, so without this the new layer would never be drawn.
  // The rebuild reuses the same vector: references from LayerOrder see the new order, but adding a
  // layer while looping over one invalidates the loop.
  order_.clear();
  LayerOrder();
  return raw;
}

DrawLayer* ZelCanvas::FindLayer(const std::string& name) const {
  // Every button asks for its layer every frame, most of them for the same
  // one. A layer once added stays, so a found one is kept.
  if (lastFound_ != nullptr && lastFound_->first == name) return lastFound_->second.get();
  auto it = layers_.find(name);
  if (it == layers_.end()) return nullptr;
  // Inserting into a std::map does not move its entries, so this pointer outlives later AddLayer
  // calls. A miss is not remembered, so a name that failed once is found after its layer is added.
  lastFound_ = &*it;
  return it->second.get();
}

const std::vector<DrawLayer*>& ZelCanvas::LayerOrder() {
  if (order_.empty()) {
    // The map runs through its keys in ascending order, so "main" at 0 comes before "hud" at 50
    // and the hud is drawn over it.
    for (const auto& [priority, list] : priorities_) order_.insert(order_.end(), list.begin(), list.end());
  }
  return order_;
}

void ZelCanvas::Resize(int width, int height) {
  screenSize = {static_cast<float>(width), static_cast<float>(height)};
  Flush();
  const int ox = static_cast<int>(offset.x), oy = static_cast<int>(offset.y);
  SetScissor(ox, oy, width, height);
  SetViewport(ox, oy, width, height);
  SetProjection2D(offset.x, static_cast<float>(width), offset.y, static_cast<float>(height), -1, 1);
  UpdateProjection();
}

void ZelCanvas::UpdateProjection() {
  Affine2D canvasMatrix;
  canvasMatrix.Translate(offset.x, offset.y);
  SetMatrix(canvasMatrix);
  for (DrawLayer* layer : LayerOrder()) {
    Affine2D m;
    if (layer->screenSpace) {
      // Screen-space layers ignore the camera and the canvas zoom. Only their own zoom divides the
      // scale, and exactly 0 becomes 0.01 to keep the division finite.
      const float z = layer->zoom == 0 ? 0.01f : layer->zoom;
      const float s = layer->scale / z;
      m.Translate(layer->position.x, layer->position.y);
      m.Scale(s, s);
      m.Rotate(layer->rotation);
    } else {
      float w = zoom + zoomOffset + layer->zoom;
      // The shift replaces only a distance of exactly 0, while the scale raises everything at or
      // below 0 to 0.01 and so never flips the layer. With w = 2 and scale, depthFactor and
      // parallax all 1, the layer shows at half size and a camera x of 100 moves it 50 pixels.
      const float wTranslate = w == 0 ? 0.01f : w;
      const float wScale = w > 0 ? w : 0.01f;
      const float s = layer->scale / (layer->depthFactor * wScale);
      m.Translate(screenSize.x * 0.5f, screenSize.y * 0.5f);
      m.Translate(layer->parallax.x * (layer->position.x + camera.x) / wTranslate,
                  layer->parallax.y * (layer->position.y + camera.y) / wTranslate);
      m.Scale(s, s);
      m.Rotate(rotation + layer->rotation);
    }
    layer->SetMatrix(m);
    layer->PushMatrix();
  }
}

void ZelCanvas::BeginFrame() {
  UpdateProjection();
  for (DrawLayer* layer : LayerOrder()) {
    // A persistent layer keeps its content from frame to frame, but its colour is still put back
    // to white below.
    if (!layer->persistent) layer->Reset();
    layer->SetColor(1, 1, 1, 1);
  }
}

void ZelCanvas::ResetOffset() {
  offset = {0, 0};
  UpdateProjection();
}

void ZelCanvas::SetCameraOnLayer(Vec2f target, const std::string& layerName) {
  // An unknown layer name leaves the camera where it was.
  if (const DrawLayer* layer = FindLayer(layerName)) SetCameraOnLayerObject(target, *layer);
}

void ZelCanvas::SetCameraOnLayerObject(Vec2f target, const DrawLayer& layer) {
  // Solves the view of UpdateProjection for the target at the screen centre. Target 100, scale 1
  // and parallax 0.5 give camera -200; the shift is then 0.5 * -200 / w = -100 / w, which cancels
  // the target's own 100 / w. This holds for a layer at position 0 with depthFactor 1 and no
  // rotation, and needs a parallax other than 0 on both axes.
  camera = {-(target.x * layer.scale / layer.parallax.x), -(target.y * layer.scale / layer.parallax.y)};
}

void ZelCanvas::RenderLayers() {
  const std::vector<DrawLayer*>& order = LayerOrder();
  // Carries over from the effect pass to the plain pass, so no layer is drawn twice. With a cutoff
  // of 10, "main" (0) goes through the effect and "hud" (50) is drawn untouched over the result.
  // If either effect image cannot be made, it stays 0 and all layers are drawn plainly.
  size_t next = 0;
  if (shaderEffect != nullptr) {
    const int w = static_cast<int>(std::floor(screenSize.x)), h = static_cast<int>(std::floor(screenSize.y));
    // The two images are kept between frames and made anew only when absent or when the screen
    // size, rounded down, has changed.
    auto fits = [&](const std::unique_ptr<Image>& image) {
      return image && image->Width() == w && image->Height() == h;
    };
    if (!fits(effectImageA)) effectImageA = Image::CreateTarget(w, h);
    if (!fits(effectImageB)) effectImageB = Image::CreateTarget(w, h);
    if (effectImageA && effectImageB) {
      Image* previous = RenderTarget();
      SetRenderTarget(effectImageA.get());
      while (next < order.size() && order[next]->priority <= shaderEffect->cutoff) RenderLayer(*order[next++]);
      // Comes while image A is still the target and before the effect reads it.
      Flush();
      shaderEffect->Render(effectImageA.get(), effectImageB.get());
      // Back to where this canvas drew before (the window, or a screenshot image).
      SetRenderTarget(previous);
      DrawImageAt(effectImageB.get(), 0, 0);
    }
  }
  for (; next < order.size(); ++next) RenderLayer(*order[next]);
  Flush();
}

void ZelCanvas::RenderLayer(DrawLayer& layer) {
  if (layer.hidden) return;
  if (layer.persistent) {
    // Drawn in layer units: the layer's view applies now.
    RenderDrawList(layer, layer.Matrix());
  } else {
    RenderDrawList(layer);
  }
}

Vec2f ZelCanvas::ScreenToLayer(Vec2f point, const DrawLayer* layer) {
  if (layer == nullptr) {
    Log("ERROR: null layer given to screenToLayer");
    return {0, 0};
  }
  // Takes off the canvas offset and the layer's shift, then divides by its scale: with offset 0,
  // tx 400 and ix 2, screen x 500 becomes (500 - 400) / 2 = 50.
  matrix = layer->Matrix();
  return {(point.x - offset.x - matrix.tx) / matrix.ix, (point.y - offset.y - matrix.ty) / matrix.jy};
}

Vec2f ZelCanvas::LayerToScreen(Vec2f point, const DrawLayer& layer) {
  matrix = layer.Matrix();
  return {point.x * std::fabs(matrix.ix) + matrix.tx + offset.x, point.y * std::fabs(matrix.jy) + matrix.ty + offset.y};
}

Vec2f ZelCanvas::LayerToScreenScale(Vec2f v, const DrawLayer& layer) {
  matrix = layer.Matrix();
  return {v.x * std::fabs(matrix.ix), v.y * std::fabs(matrix.jy)};
}

Vec2f ZelCanvas::ScreenToLayerScale(Vec2f v, const DrawLayer& layer) {
  matrix = layer.Matrix();
  return {v.x / matrix.ix, v.y / matrix.jy};
}

Vec2f ZelCanvas::MouseOnLayerObject(const DrawLayer* layer) {
  Vec2f mouse{0, 0};
  // Once a source is installed it alone is asked: if it returns nothing the mouse counts as (0,
  // 0), and the game's cursor is not tried.
  if (CursorSource()) {
    if (auto p = CursorSource()()) mouse = *p;
  } else if (const std::optional<Vector2> p = GuiMousePosition()) {
    mouse = {p->x, p->y};
  }
  return ScreenToLayer(mouse, layer);
}

Vec2f ZelCanvas::MouseOnLayer(const std::string& layerName) { return MouseOnLayerObject(FindLayer(layerName)); }

bool ZelCanvas::IsOnScreen(const DrawLayer& layer, Vec2f point, float margin) {
  const Vec2f p = LayerToScreen(point, layer);
  // Relies on LayerToScreen having just copied this layer's matrix into `matrix`. The margin is in
  // layer units, so 10 at scale 2 widens the screen by 20 pixels on each side; a point exactly on
  // the widened edge counts as off screen.
  const float b = std::fabs(matrix.ix) * margin;
  return -b < p.x && p.x < screenSize.x + b && -b < p.y && p.y < screenSize.y + b;
}

float ZelCanvas::LayerZoom(const DrawLayer& layer) const { return zoom + zoomOffset + layer.zoom; }

float ZelCanvas::GetLayerScale(const DrawLayer& layer, float atZoom) const {
  // A positive atZoom stands for the whole viewing distance, the layer's own zoom included. Scale
  // 1, depthFactor 2 and distance 4 give 1 / (2 * 4) = 0.125.
  const float w = atZoom > 0 ? atZoom : zoom + zoomOffset + layer.zoom;
  return layer.scale / (layer.depthFactor * (w > 0 ? w : 0.01f));
}
