/*
 * Adapts a game canvas to the interface that game modes are given, forwarding calls and finding
 * layers by name. Styling and drawing calls that name an unknown layer do nothing. Two free
 * functions lead back from the interface to the game canvas, one of them with a spare made on
 * demand.
 */
#include "gui/ModeCanvasOverZel.h"

#include <memory>

#include "app/AppState.h"

namespace {
// The canvas of a mode drawn on something else, made on first need.
struct SpareCanvas {
  static constexpr SharedSlot kSlot = SharedSlot::kSpareCanvas;
  std::unique_ptr<ZelCanvas> canvas;
};
}  // namespace

ModeCanvasOverZel::ModeCanvasOverZel() { canvas_.Init(); }

void ModeCanvasOverZel::AddLayer(const std::string& name, int priority, bool persistent, float scale) {
  canvas_.AddLayer(name, priority, persistent, scale);
}

bool ModeCanvasOverZel::HasLayer(const std::string& name) const { return canvas_.FindLayer(name) != nullptr; }

void ModeCanvasOverZel::SetScreenSpace(const std::string& name) {
  if (DrawLayer* layer = canvas_.FindLayer(name)) layer->screenSpace = true;
}

void ModeCanvasOverZel::SetLayerScale(const std::string& name, float scale) {
  if (DrawLayer* layer = canvas_.FindLayer(name)) layer->SetScale(scale);
}

void ModeCanvasOverZel::CopyView(const std::string& target, const std::string& source) {
  DrawLayer* to = canvas_.FindLayer(target);
  const DrawLayer* from = canvas_.FindLayer(source);
  // Both layers must exist; otherwise the target keeps the view it had.
  if (to && from) to->CopyView(*from, true);
}

void ModeCanvasOverZel::SetOffset(float x, float y) { canvas_.offset = {x, y}; }

void ModeCanvasOverZel::Resize(int width, int height) { canvas_.Resize(width, height); }

void ModeCanvasOverZel::UpdateProjection() { canvas_.UpdateProjection(); }

void ModeCanvasOverZel::BeginFrame() { canvas_.BeginFrame(); }

void ModeCanvasOverZel::FillRect(const std::string& name, const ZelColor& colour, float x, float y, float width,
                                 float height) {
  DrawLayer* layer = canvas_.FindLayer(name);
  if (!layer) return;
  // The colour is not put back afterwards, so later drawing on this layer should set its own.
  layer->SetColor(colour.GetR(), colour.GetG(), colour.GetB(), colour.alpha);
  layer->DrawRect(x, y, width, height);
}

void ModeCanvasOverZel::DrawText(const std::string& name, const std::string& text, float x, float y,
                                 const ZelColor& colour) {
  DrawLayer* layer = canvas_.FindLayer(name);
  if (!layer) return;
  layer->SetColor(colour.GetR(), colour.GetG(), colour.GetB(), colour.alpha);
  // The casts cut the fraction off towards zero: x = 10.9 places the text at 10.
  layer->DrawText(text, static_cast<int>(x), static_cast<int>(y), kTextFont, 0);
}

void ModeCanvasOverZel::RenderLayers() { canvas_.RenderLayers(); }

// The result points into the given canvas and must not be used after that canvas is gone.
ZelCanvas* ZelCanvasOf(IModeCanvas& canvas) {
  auto* over = dynamic_cast<ModeCanvasOverZel*>(&canvas);
  return over ? &over->Zel() : nullptr;
}

ZelCanvas& ZelCanvasOrSpare(IModeCanvas& canvas) {
  if (ZelCanvas* zel = ZelCanvasOf(canvas)) return *zel;
  // A reference to the stored pointer, not a copy, so the canvas made below is kept and later
  // calls return the same one. It needs appState to be set.
  std::unique_ptr<ZelCanvas>& spare = appState->Owned<SpareCanvas>().canvas;
  if (!spare) {
    spare = std::make_unique<ZelCanvas>();
    spare->Init();
  }
  return *spare;
}
