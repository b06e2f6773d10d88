// Triangulation with holes of arbitrary point lists: the first byte of each
// chunk gives the list's length, the following bytes its floats. Every index
// answered must name a point of the result.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/CompoundPolygon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  std::vector<PointList> lists;
  size_t pos = 0;
  while (pos < size && lists.size() < 16) {
    size_t count = data[pos++];
    PointList list;
    for (size_t k = 0; k < count && pos + 4 <= size; ++k, pos += 4) {
      float v;
      std::memcpy(&v, data + pos, 4);
      list.push_back(v);
    }
    lists.push_back(std::move(list));
  }
  IndexedTriangles t = TriangulateWithHoles(lists);
  if (t.indices.size() % 3 != 0) std::abort();
  for (int32_t i : t.indices)
    if (i < 0 || static_cast<size_t>(i) + 1 >= t.points.size() || i % 2 != 0) std::abort();
  return 0;
}
