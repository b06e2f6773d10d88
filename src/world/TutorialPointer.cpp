/*
 * Keeps the position of a ring and draws it while shown.
 */
#include "world/TutorialPointer.h"

#include "app/AppState.h"
#include "gui/InterfaceStyle.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"

void TutorialPointer::PointAt(const std::optional<Vector2>& at) {
  if (!at) return;
  shown = true;
  position = *at;
}

void TutorialPointer::Draw(DrawLayer& layer) const {
  if (!shown) return;
  // Without app state the pulse is 0, which holds the radius at 40.
  const float pulse = appState != nullptr ? appState->pulses.pulseFastUnit : 0.0f;
  const float radius = 40 + 20 * pulse;
  SetDrawColor(layer, InterfaceStyle::highlightColour);
  DrawArc(layer, 12, position.x - 0.5f, position.y - 0.5f, radius, radius, 0, 360, 12);
}
