// Path data ("d") of one path: read, flattened, then triangulated as the drawing would.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "geometry/CompoundPolygon.h"
#include "geometry/svg/SVGPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  SVGPath path;
  path.ReadPathData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (path.pointLists.back().size() % 2 != 0) __builtin_trap();
  if (path.pointLists.back().size() <= 4096) TriangulateWithHoles(path.pointLists);
  return 0;
}
