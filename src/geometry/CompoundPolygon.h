#pragma once
#include <deque>
#include <vector>

#include "geometry/IndexedPolygon.h"
#include "geometry/IndexedTriangles.h"

// One flat point list per outline: x0, y0, x1, y1, ...
using PointList = std::vector<float>;

// An outer outline and its holes on one shared point pool, joined into one
// outline through bridge edges and ear-clipped. The polygons point at the
// pool inside `triangles`, so a compound polygon stays where it was built.
class CompoundPolygon {
 public:
  IndexedTriangles triangles;           // the pool (its points) and the triangles found
  std::deque<IndexedPolygon> polygons;  // outer first, then its holes

  CompoundPolygon() = default;
  CompoundPolygon(const CompoundPolygon&) = delete;
  CompoundPolygon& operator=(const CompoundPolygon&) = delete;

  // Fills the pool and polygons from the lists (outer first), joins the holes
  // and ear-clips; the triangles end in `triangles`.
  void Build(const std::vector<PointList>& lists);
  // Writes the triangles of the joined polygon (ears, then bridge triangles).
  void Triangulate(const std::vector<float>& pool, IndexedPolygon& polygon);
};

// The outer and the hole joined by two bridge edges, or the outer itself when
// no bridge passes the crossing tests against both and the remaining holes.
IndexedPolygon JoinHoleToOuter(const IndexedPolygon& outer, const IndexedPolygon& hole, const std::vector<float>& pool,
                               const std::deque<IndexedPolygon>& queue);

// The lists one after another.
std::vector<float> ConcatPointLists(const std::vector<PointList>& lists);

// All triangles of the outlines: each list lying inside an earlier outer
// becomes its hole; the rest become outers of their own in later passes.
IndexedTriangles TriangulateWithHoles(const std::vector<PointList>& lists);
