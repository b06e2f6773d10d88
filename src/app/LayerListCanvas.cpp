/*
 * Records drawing as text in named layers instead of putting it on a screen. The layer list stays
 * sorted by priority, and RenderLayers reads the render order straight from it. BeginFrame empties
 * the layers that do not persist, so it belongs before a frame's drawing. Calls that name an
 * unknown layer do nothing.
 */
#include "app/LayerListCanvas.h"

#include <algorithm>

#include "app/Log.h"
#include "platform/ConsolePrint.h"
#include "platform/data/Numbers.h"

namespace {
std::string Colour(const ZelColor& c) {
  return NumberText(c.GetR()) + " " + NumberText(c.GetG()) + " " + NumberText(c.GetB()) + " " + NumberText(c.alpha);
}
}  // namespace

LayerListCanvas::LayerListCanvas() {
  Log("NEW ZELCANVAS");
  AddLayer("main", 0, false, 1);
  AddLayer("hud", 50, false, 1);
  SetScreenSpace("hud");
}

void LayerListCanvas::AddLayer(const std::string& name, int priority, bool persistent, float scale) {
  if (HasLayer(name)) {
    ConsolePrint("tried to re-add layer " + name);
    return;
  }
  Layer layer;
  layer.name = name;
  layer.priority = priority;
  layer.persistent = persistent;
  layer.scale = scale;
  // upper_bound finds the first layer of higher priority, so equal priorities keep their order of
  // adding: a second layer at 50 goes after "hud", one at 45 between "main" and "hud".
  auto after =
      std::upper_bound(layers.begin(), layers.end(), priority, [](int p, const Layer& l) { return p < l.priority; });
  layers.insert(after, std::move(layer));
}

bool LayerListCanvas::HasLayer(const std::string& name) const { return Find(name) != nullptr; }

void LayerListCanvas::SetScreenSpace(const std::string& name) {
  if (Layer* layer = FindMutable(name)) layer->screenSpace = true;
}

void LayerListCanvas::SetLayerScale(const std::string& name, float scale) {
  if (Layer* layer = FindMutable(name)) layer->scale = scale;
}

// Copies the settings as they are now; a later change to the source needs another call. The target
// keeps its own priority and drawn list.
void LayerListCanvas::CopyView(const std::string& target, const std::string& source) {
  Layer* to = FindMutable(target);
  const Layer* from = Find(source);
  if (!to || !from) return;
  to->persistent = from->persistent;
  to->screenSpace = from->screenSpace;
  to->scale = from->scale;
  to->viewFrom = source;
}

void LayerListCanvas::SetOffset(float x, float y) {
  offsetX = x;
  offsetY = y;
}

void LayerListCanvas::Resize(int w, int h) {
  width = w;
  height = h;
}

void LayerListCanvas::BeginFrame() {
  for (Layer& layer : layers) {
    // Persistent layers keep their entries, so drawing into them every frame makes their lists
    // grow.
    if (!layer.persistent) layer.drawn.clear();
  }
}

void LayerListCanvas::FillRect(const std::string& name, const ZelColor& colour, float x, float y, float w, float h) {
  if (Layer* layer = FindMutable(name)) {
    layer->drawn.push_back("rect " + Colour(colour) + " at " + NumberText(x) + " " + NumberText(y) + " size " +
                           NumberText(w) + " " + NumberText(h));
  }
}

void LayerListCanvas::DrawText(const std::string& name, const std::string& text, float x, float y,
                               const ZelColor& colour) {
  if (Layer* layer = FindMutable(name)) {
    layer->drawn.push_back("text '" + text + "' " + Colour(colour) + " at " + NumberText(x) + " " + NumberText(y));
  }
}

// Notes only the names and leaves the drawn lists as they are, so they can still be read
// afterwards.
void LayerListCanvas::RenderLayers() {
  rendered.clear();
  for (const Layer& layer : layers) rendered.push_back(layer.name);
  ++renders;
}

// The pointer goes into the vector, so adding a layer can make it invalid.
const LayerListCanvas::Layer* LayerListCanvas::Find(const std::string& name) const {
  for (const Layer& layer : layers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

// Casting const away is allowed here because this method is called on a non-const canvas, whose
// layers are not const either.
LayerListCanvas::Layer* LayerListCanvas::FindMutable(const std::string& name) { return const_cast<Layer*>(Find(name)); }
