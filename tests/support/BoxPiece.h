#pragma once
#include "geometry/Polygon.h"

// An axis-aligned box piece of half sizes hx, hy centred on (cx, cy).
inline Polygon BoxPiece(float hx, float hy, float cx = 0.0f, float cy = 0.0f) {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}});
  return piece;
}
