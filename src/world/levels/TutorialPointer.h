#pragma once
#include <optional>

#include "app/AppState.h"
#include "geometry/Vector2.h"

class DrawLayer;

// The ring a tutorial level draws around what the player should use next:
// hidden at first, shown at once where it is pointed, breathing between
// radius 40 and 60 with the game's 4.5 s pulse.
class TutorialPointer {
 public:
  // The ring breathes with those pulses.
  explicit TutorialPointer(PulseReads pulses = {}) : pulses_(pulses) {}

  // Shows the ring at a copy of the position (coordinates of the layer it is
  // drawn on); none changes nothing.
  void PointAt(const std::optional<Vector2>& at);
  void Hide() { shown = false; }
  // The ring in the accent colour, when shown.
  void Draw(DrawLayer& layer) const;
  // The centre moved the least so the widest ring stays inside the area
  // from `low` to `high` (a target at the window's edge is still ringed,
  // not cut); an area too small for the ring gets it at its middle, an
  // empty one (no window size yet) leaves the centre as it is.
  static Vector2 KeepInside(const Vector2& centre, const Vector2& low, const Vector2& high);

  // The widest ring's outer edge from its centre: radius 60 and half the line.
  static constexpr float kReach = 60 + 6;

  bool shown = false;
  Vector2 position;

 private:
  PulseReads pulses_;
};
