// Limb drawings: any text read as a drawing, its layers read as a limb and
// every branch built in a headless world. No fixture may hold more than 8
// vertices.
#include <box2d/box2d.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "body/Branch.h"
#include "body/LimbDrawing.h"
#include "geometry/SVG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  SVG svg;
  svg.Load(std::string_view(reinterpret_cast<const char*>(data), size), 0.0f, 0.5f);
  LimbDrawing drawing = ReadLimbDrawing(svg, 0.5f);
  LimbDrawingParents(drawing);
  b2World world(b2Vec2(0.0f, 0.0f));
  for (LimbDrawingBranch& read : drawing.branches) {
    auto branch = BranchPoly::Create(&world, read.position, 0.0f, read.pieces, b2Filter(), std::nullopt);
    if (!branch || !branch->body) continue;
    for (b2Fixture* f = branch->body->GetFixtureList(); f; f = f->GetNext()) {
      auto* shape = static_cast<b2PolygonShape*>(f->GetShape());
      if (shape->m_count > b2_maxPolygonVertices) std::abort();
    }
    branch->Destroy();
  }
  return 0;
}
