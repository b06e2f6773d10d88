#pragma once
#include "app/time/Timer.h"
#include "geometry/Vector2.h"

// A point that pulls the room camera's framing for a while. Level beacons
// make them and hand them to the camera; the camera reads and writes these
// three fields.
struct CameraAttractor {
  Vector2 position;                     // world units
  Timer timer = NewTimer(2500, false);  // how long it pulls once reached
  bool active = false;                  // framed while set
};
