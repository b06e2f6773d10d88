#pragma once
#include <box2d/box2d.h>

// A force recorded for the debug overlay: a polygon edge (kind 0) or a force
// arrow from start to end (kind 1).
struct DebugForce {
  b2Vec2 start{0.0f, 0.0f};
  b2Vec2 end{0.0f, 0.0f};
  int kind = 0;

  // Copies both points and sets the kind.
  void Set(const b2Vec2& from, const b2Vec2& to, int what) {
    start = from;
    end = to;
    kind = what;
  }
};
