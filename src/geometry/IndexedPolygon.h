#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "geometry/Vector2.h"

// Flat point arrays hold x at even and y at odd positions; a point's offset is
// the position of its x.
using OffsetList = std::deque<int32_t>;

// An outline as point offsets into a shared pool of coordinates, with the
// ear-clipping step that cuts one triangle at a time off it.
class IndexedPolygon {
 public:
  OffsetList offsets;                        // vertices in outline order
  const std::vector<float>* pool = nullptr;  // shared coordinates; not owned
  std::vector<int32_t> bridgeTriangles;      // three offsets per triangle added by hole joining
  bool orientationKnown = false;             // area and orientation are computed once
  float area = 0.0f;                         // signed area, positive counter-clockwise (y up)
  int32_t orientation = 0;                   // sign of the area
  std::array<int32_t, 3> ear{0, 0, 0};       // last triangle cut off: before, ear vertex, after

  IndexedPolygon& SetPool(const std::vector<float>* coordinates);
  // Computes and stores area and orientation; ends the process without a pool.
  int32_t ComputeOrientation();
  // Cuts the next ear off the end of the list, rotating past non-ears; true when one was cut.
  bool ClipEar();
  size_t size() const { return offsets.size(); }
};

// Half the shoelace sum over the offsets.
float IndexedSignedArea(const std::vector<float>& pool, const OffsetList& offsets);
float SignOf(float v);
int32_t SignOfInt(int32_t v);
// No vertex of the list other than the triangle's own lies in the triangle.
bool TriangleIsEmpty(const OffsetList& offsets, const std::vector<float>& pool, const std::array<int32_t, 3>& triangle);
// Even-odd tests: the border's lower ends count as outside.
bool PointInIndexedPolygon(float x, float y, const std::vector<float>& pool, const OffsetList& offsets);
bool PointInFlatPolygon(float x, float y, const std::vector<float>& polygon);
// Every point inside by the even-odd test (true for no points).
bool AllPointsInPolygon(const std::vector<float>& polygon, const std::vector<float>& points);
// The segment a-b crosses an edge of the polygon; edges at a are ignored, edges at b are not.
bool SegmentCrossesPolygon(int32_t a, int32_t b, const OffsetList& polygon, const std::vector<float>& pool);
// 0 parallel, 1 coincident, 2 apart, 4 crossing.
int IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Inside or on the border of a convex polygon of either winding.
bool PointInConvexPolygon(const Vector2& p, const std::vector<Vector2>& vertices);
