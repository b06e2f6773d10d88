// Limb drawings: any text read as a drawing and built into a limb in a
// headless dish. No crash, no physics assertion, and no fixture holds more
// than 8 vertices.
#include <box2d/box2d.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "../tests/bindings/FakeLimb.h"
#include "../tests/support/StandInLightScripts.h"
#include "body/limbs/LimbFromSvg.h"
#include "geometry/svg/SVG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  static DishEngine* dish = [] {
    // Drawings may hold lights; below the script bindings they keep their defaults.
    static StandInLightScripts lights;
    SetLightScripts(&lights);
    auto* made = new DishEngine(Shared());
    made->Init();
    return made;
  }();
  SVG svg;
  svg.Load(std::string_view(reinterpret_cast<const char*>(data), size), 0.0f, 0.5f);
  FakeLimb limb;
  limb.dish = dish;
  BuildLimbFromSvg(limb, svg, 0.5f);
  for (Branch* branch : limb.Branches()) {
    if (!branch->body) continue;
    for (b2Fixture* f = branch->body->GetFixtureList(); f; f = f->GetNext()) {
      if (static_cast<b2PolygonShape*>(f->GetShape())->m_count > b2_maxPolygonVertices) std::abort();
    }
  }
  return 0;
}
