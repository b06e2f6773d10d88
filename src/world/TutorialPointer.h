#pragma once
#include <optional>

#include "geometry/Vector2.h"

class DrawLayer;

// The ring a tutorial level draws around what the player should use next:
// hidden at first, shown at once where it is pointed, breathing between
// radius 40 and 60 with the game's 4.5 s pulse.
class TutorialPointer {
 public:
  // Shows the ring at a copy of the position (coordinates of the layer it is
  // drawn on); none changes nothing.
  void PointAt(const std::optional<Vector2>& at);
  void Hide() { shown = false; }
  // The ring in the accent colour, when shown.
  void Draw(DrawLayer& layer) const;

  bool shown = false;
  Vector2 position;
};
