// Whole SVG documents: parsed, walked, scaled and triangulated per layer.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "geometry/svg/SVG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  SVG svg;
  svg.Load(std::string_view(reinterpret_cast<const char*>(data), size), 0.5f, 0.5f);
  return 0;
}
