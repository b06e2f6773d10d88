/*
 * Logs an element's window rectangle once it has come to rest. Note drops hidden or fading
 * elements, NoteBox maps the box to whole window pixels, and Stands counts unchanged frames and
 * prints. State is kept per name, so each watched element needs its own.
 */
#include "gui/LayoutPrint.h"

#include <cmath>

#include "app/DriverLines.h"
#include "app/Log.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiElement.h"
#include "render/DrawLayer.h"

void LayoutPrint::Note(const std::string& name, ZelGuiElement& element, ZelCanvas& canvas) {
  if (!DriverLinesOn()) return;
  const DrawLayer* layer = canvas.FindLayer(element.layerName.empty() ? "main" : element.layerName);
  if (layer == nullptr || !element.IsVisible() || !(element.GetAlpha() > 1 - element.GetFadeSnap())) {
    // Erasing also forgets the printed rectangle, so the element is logged again even if it
    // returns to the same place.
    seen_.erase(name);
    return;
  }
  const Vector2 t = element.GetTopLeft();
  NoteBox(name, *layer, {t.x, t.y}, {t.x + element.size.x, t.y + element.size.y}, canvas);
}

void LayoutPrint::NoteBox(const std::string& name, const DrawLayer& layer, Vec2f topLeft, Vec2f bottomRight,
                          ZelCanvas& canvas) {
  if (!DriverLinesOn()) return;
  const Vec2f a = canvas.LayerToScreen(topLeft, layer);
  const Vec2f b = canvas.LayerToScreen(bottomRight, layer);
  Stands(name, {static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                static_cast<int>(std::lround(b.x - a.x)), static_cast<int>(std::lround(b.y - a.y))});
}

void LayoutPrint::Stands(const std::string& name, const Rect& rect) {
  auto [found, fresh] = seen_.try_emplace(name);
  Seen& seen = found->second;
  // The first sighting counts 0 and each equal frame adds 1, so an unmoving box prints on its
  // sixth call. A change of one pixel starts the count again.
  seen.still = !fresh && seen.last == rect ? seen.still + 1 : 0;
  seen.last = rect;
  if (seen.still < kStillFrames || (seen.hasPrinted && seen.printed == rect)) return;
  seen.printed = rect;
  seen.hasPrinted = true;
  Log("layout: " + prefix_ + " '" + name + "' " + std::to_string(rect[0]) + " " + std::to_string(rect[1]) + " " +
      std::to_string(rect[2]) + " " + std::to_string(rect[3]));
}
