/*
 * Holds one point to highlight and draws a pulsing ring around it once shown.
 */
#include "world/levels/TutorialPointer.h"

#include <algorithm>

#include "gui/InterfaceStyle.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"

// An empty target leaves any earlier point as it was.
void TutorialPointer::PointAt(const std::optional<Vector2>& at) {
  if (!at) return;
  shown = true;
  position = *at;
}

Vector2 TutorialPointer::KeepInside(const Vector2& centre, const Vector2& low, const Vector2& high) {
  auto axis = [](float at, float from, float to) {
    // Negated so that NaN bounds also end here.
    if (!(to > from)) return at;  // no area known
    // With less room than both margins, clamp's bounds would cross, which is undefined.
    if (to - from < 2 * kReach) return (from + to) * 0.5f;
    return std::clamp(at, from + kReach, to - kReach);
  };
  return {axis(centre.x, low.x, high.x), axis(centre.y, low.y, high.y)};
}

void TutorialPointer::Draw(DrawLayer& layer) const {
  if (!shown) return;
  // Without a state the radius stays at 40.
  const float pulse = pulses_.state != nullptr ? pulses_.Pulses().pulseFastUnit : 0.0f;
  const float radius = 40 + 20 * pulse;
  SetDrawColor(layer, InterfaceStyle::highlightColour);
  DrawArc(layer, 12, position.x - 0.5f, position.y - 0.5f, radius, radius, 0, 360, 12);
}
