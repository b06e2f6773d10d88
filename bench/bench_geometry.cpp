// Throughput of the geometry layer: ear clipping and triangulation with holes
// on outlines of 100, 1,000 and 2,340 vertices, and the Delaunay triangulation
// and Voronoi cells of a generated 56 x 56 room.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "geometry/cells/BlueNoise.h"
#include "geometry/CompoundPolygon.h"
#include "geometry/cells/Delaunay.h"
#include "geometry/svg/SVG.h"
#include "geometry/cells/Voronoi.h"
#include "platform/Random.h"

namespace {

// A wavy, concave outline around (cx, cy); counter-clockwise unless reversed.
PointList Wavy(int n, float cx, float cy, float radius, float wave, bool clockwise) {
  PointList out;
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * static_cast<float>(clockwise ? n - i : i) / static_cast<float>(n);
    float r = radius + wave * std::sin(a * 7);
    out.push_back(cx + std::cos(a) * r);
    out.push_back(cy + std::sin(a) * r);
  }
  return out;
}

void Report(benchmark::State& state, size_t triangles) {
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["triangles_per_s"] =
      benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EarClipping(benchmark::State& state) {
  std::vector<PointList> lists{Wavy(static_cast<int>(state.range(0)), 0, 0, 10, 2, false)};
  size_t triangles = 0;
  for (auto _ : state) {
    IndexedTriangles t = TriangulateWithHoles(lists);
    triangles = t.indices.size() / 3;
    benchmark::DoNotOptimize(t.indices.data());
  }
  Report(state, triangles);
}
BENCHMARK(BM_EarClipping)->Arg(100)->Arg(1000)->Arg(2340)->Unit(benchmark::kMillisecond);

// The same vertex count split into an outer (80%) and two holes (10% each).
void BM_TriangulateWithHoles(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  int holeN = n / 10;
  std::vector<PointList> lists{Wavy(n - 2 * holeN, 0, 0, 10, 1.5f, false), Wavy(holeN, -4, 0, 2, 0.2f, true),
                               Wavy(holeN, 4, 0, 2, 0.2f, true)};
  // The buffers grow once per call for two holes, with a console line: keep it out of the output.
  std::fflush(stdout);
  int saved = dup(1);
  FILE* null = std::freopen("/dev/null", "w", stdout);
  size_t triangles = 0;
  for (auto _ : state) {
    IndexedTriangles t = TriangulateWithHoles(lists);
    triangles = t.indices.size() / 3;
    benchmark::DoNotOptimize(t.indices.data());
  }
  std::fflush(stdout);
  if (null) dup2(saved, 1);
  close(saved);
  Report(state, triangles);
}
BENCHMARK(BM_TriangulateWithHoles)->Arg(100)->Arg(1000)->Arg(2340)->Unit(benchmark::kMillisecond);

std::vector<DelaunayPoint> RoomPoints(int count, float size) {
  GameRandom::SetSeed(1234);
  Box box = Box::NewXYWH(-1, -1, size + 2, size + 2);
  std::vector<DelaunayPoint> out;
  for (const Vector2& v : GenerateBlueNoise(box, count, 0.1f)) out.push_back(DelaunayPoint().Init(v.x, v.y));
  return out;
}

// Tiles per triangle with shared corner vertices, neighbours through shared
// edges, and one Voronoi edge between the centres of every neighbour pair.
size_t BuildCells(const std::vector<DelaunayPoint>& points, const std::vector<DelaunayTriangle>& tris) {
  VoronoiGraph graph;
  std::map<std::pair<float, float>, std::pair<VoronoiVertex*, VoronoiPolygon*>> byPoint;
  for (const DelaunayPoint& p : points) byPoint[{p.x, p.y}] = {graph.NewVertex()->Init({p.x, p.y}), graph.NewCell()};
  std::map<std::pair<VoronoiVertex*, VoronoiVertex*>, DelaunayTile*> byEdge;
  for (const DelaunayTriangle& t : tris) {
    DelaunayTile* tile = graph.NewTile();
    for (const DelaunayPoint* p : {&t.p1, &t.p2, &t.p3}) tile->corners.push_back(byPoint[{p->x, p->y}].first);
    tile->centre = graph.NewVertex()->Init(
        Circumcenter(*tile->corners[0]->position, *tile->corners[1]->position, *tile->corners[2]->position));
    for (int k = 0; k < 3; ++k) {
      VoronoiVertex* a = tile->corners[k];
      VoronoiVertex* b = tile->corners[(k + 1) % 3];
      auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
      auto [it, fresh] = byEdge.emplace(key, tile);
      if (!fresh && it->second->CountSharedPoints(*tile)) {
        it->second->neighbours.push_back(tile);
        tile->neighbours.push_back(it->second);
        VoronoiPolygon* cellA = byPoint[{a->position->x, a->position->y}].second;
        VoronoiPolygon* cellB = byPoint[{b->position->x, b->position->y}].second;
        VoronoiEdge::Create(graph, tile->centre, it->second->centre, cellA, cellB);
      }
    }
  }
  return graph.Edges().size();
}

void RoomBench(benchmark::State& state, int count) {
  std::vector<DelaunayPoint> points = RoomPoints(count, 56);
  size_t triangles = 0, edges = 0;
  for (auto _ : state) {
    std::vector<DelaunayTriangle> tris = DelaunayTriangulate(points);
    edges = BuildCells(points, tris);
    triangles = tris.size();
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["voronoi_edges"] = static_cast<double>(edges);
}

// The room generator's count for a 56 x 56 room: int(sqrt(56 * 56) * 2.5) = 140.
void BM_RoomDelaunayVoronoi(benchmark::State& state) { RoomBench(state, 140); }
BENCHMARK(BM_RoomDelaunayVoronoi)->Unit(benchmark::kMillisecond);

// One point per cell of the 56 x 56 room: 3,136 points.
void BM_RoomDelaunayVoronoiDense(benchmark::State& state) { RoomBench(state, 56 * 56); }
BENCHMARK(BM_RoomDelaunayVoronoiDense)->Unit(benchmark::kMillisecond);

// A drawing of 200 closed paths in four layers, each two lines and four
// cubic curves (about 24 points after flattening), in its own colour.
std::string DrawingOf200Paths() {
  std::string svg = R"(<svg xmlns:inkscape="x" width="400" height="400" viewBox="0 0 800 800">)";
  char buf[512];
  for (int layer = 0; layer < 4; ++layer) {
    std::snprintf(buf, sizeof buf, R"(<g inkscape:label="layer%d">)", layer);
    svg += buf;
    for (int i = 0; i < 50; ++i) {
      float x = static_cast<float>((i % 10) * 80 + 10), y = static_cast<float>((i / 10) * 150 + layer * 10);
      std::snprintf(buf, sizeof buf,
                    R"~(<path style="fill:#%02x%02x%02x;fill-opacity:0.9" transform="translate(%d,%d)" )~"
                    R"~(d="M %.1f,%.1f l 40,0 c 10,5 20,20 10,30 c -5,10 -20,20 -30,10 l -10,-10 )~"
                    R"~(c -10,-5 -15,-15 -5,-20 c 5,-5 0,-10 -15,-10 z"/>)~",
                    static_cast<unsigned>((i * 37) & 255), static_cast<unsigned>((i * 91) & 255),
                    static_cast<unsigned>((layer * 60) & 255), layer, i % 3, static_cast<double>(x),
                    static_cast<double>(y));
      svg += buf;
    }
    svg += "</g>";
  }
  return svg + "</svg>";
}

void BM_SvgDrawing200Paths(benchmark::State& state) {
  std::string text = DrawingOf200Paths();
  size_t triangles = 0;
  for (auto _ : state) {
    SVG svg;
    svg.Load(text, 0.5f, 0.5f);
    triangles = 0;
    for (const auto& [name, prims] : svg.layerTriangles)
      for (const TriPrims& p : prims) triangles += p.indices.size() / 3;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["paths"] = 200;
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["drawings_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SvgDrawing200Paths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
