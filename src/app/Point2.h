#pragma once

// A point in pixels or world units. Stands in for the geometry layer's
// Vector2 (same public x and y), which the cursor and the environment sounds
// will take once it is in; readers write p.x and p.y either way.
struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};
