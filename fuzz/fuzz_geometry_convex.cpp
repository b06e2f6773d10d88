// Convex decomposition of arbitrary vertex lists: the bytes are read as float
// pairs (any bit pattern, NaN and infinities included) and cut into fixture
// pieces. Every piece must fit a physics polygon.
#include <box2d/b2_settings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/Polygon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  std::vector<Vector2> points;
  for (size_t i = 0; i + 8 <= size && points.size() < 512; i += 8) {
    float xy[2];
    std::memcpy(xy, data + i, 8);
    points.emplace_back(xy[0], xy[1]);
  }
  auto pieces = Polygon::MakeConvexPieces(MakeSharedVertices(points), 1, 1, 1, 1);
  for (const Polygon& piece : pieces)
    if (piece.vertices.size() > b2_maxPolygonVertices) std::abort();
  return 0;
}
