#pragma once
#include "geometry/Polygon.h"

// An axis-aligned box polygon of half sizes hx, hy centred on (cx, cy).
inline Polygon BoxPolygon(float hx, float hy, float cx = 0.0f, float cy = 0.0f) {
  Polygon box;
  box.vertices = MakeSharedVertices({{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}});
  return box;
}
