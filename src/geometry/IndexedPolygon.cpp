/*
 * Cuts triangles off indexed outlines and answers point and segment tests on polygons. Each
 * successful ClipEar shortens offsets by one vertex and leaves its triangle in ear; it answers
 * false once fewer than three vertices remain or none qualifies. It needs a pool, and has
 * ComputeOrientation fix the winding on the first call. The even-odd tests count crossings through
 * EdgeCounts and so treat borders alike, while PointInConvexPolygon compares turn signs instead.
 */
#include "geometry/IndexedPolygon.h"

#include <algorithm>
#include <cmath>

#include "platform/Fatal.h"

namespace {

// The even-odd crossing rule for one edge from (xj, yj) to (xi, yi).
bool EdgeCounts(float x, float y, float xi, float yi, float xj, float yj) {
  // The range is open below and closed above, so a corner shared by a rising pair of edges is
  // counted once. A horizontal edge has min equal to max and never passes, which keeps the
  // division below away from zero.
  if (!(y > std::min(yi, yj) && y <= std::max(yi, yj))) return false;
  if (x < xi && x < xj) return false;
  return x > xi + (y - yi) / (yj - yi) * (xj - xi);
}

float TriangleArea(const std::vector<float>& pool, int32_t a, int32_t b, int32_t c) {
  const int32_t t[3] = {a, b, c};
  float sum = 0.0f;
  int32_t prev = c;
  for (int32_t cur : t) {
    sum += pool[prev] * pool[cur + 1] - pool[cur] * pool[prev + 1];
    prev = cur;
  }
  return sum * 0.5f;
}

}  // namespace

// Only the pointer is kept, so the vector must outlive its use here. An area and orientation
// already computed stay as they are until ComputeOrientation runs again.
IndexedPolygon& IndexedPolygon::SetPool(const std::vector<float>* coordinates) {
  pool = coordinates;
  return *this;
}

int32_t IndexedPolygon::ComputeOrientation() {
  if (!pool || pool->size() < 3) Fatal("IndexedPolygon must have a pool");
  area = IndexedSignedArea(*pool, offsets);
  orientation = static_cast<int32_t>(SignOf(area));
  orientationKnown = true;
  return orientation;
}

// Tests the last vertex c between its neighbours, the new last and the first. With offsets 0, 2,
// 4, 6 the first try is the triangle 4, 6, 0; if that is no ear, 6 moves to the front and the next
// try is 2, 4, 6. After n failures the list is back in its starting order and ear is unchanged.
bool IndexedPolygon::ClipEar() {
  size_t n = offsets.size();
  if (n < 3) return false;
  if (!orientationKnown) ComputeOrientation();
  const std::vector<float>& pts = *pool;
  for (size_t attempt = 0; attempt < n; ++attempt) {
    int32_t c = offsets.back();
    offsets.pop_back();
    int32_t p = offsets.back();
    int32_t f = offsets.front();
    std::array<int32_t, 3> tri{p, c, f};
    // A vertex lying exactly on a neighbour (path data repeats the pen at each
    // curve) can never pass the orientation test, and a few of them would leave
    // the shape partly unfilled: it goes as a flat ear instead.
    bool duplicate = (pts[c] == pts[p] && pts[c + 1] == pts[p + 1]) || (pts[c] == pts[f] && pts[c + 1] == pts[f + 1]);
    bool isEar = duplicate || (static_cast<int32_t>(SignOf(TriangleArea(pts, p, c, f))) == orientation &&
                               TriangleIsEmpty(offsets, pts, tri));
    if (isEar) {
      ear = tri;
      return true;
    }
    offsets.push_front(c);
  }
  return false;
}

float IndexedSignedArea(const std::vector<float>& pool, const OffsetList& offsets) {
  // back() on an empty deque is undefined, so this must come first.
  if (offsets.empty()) return 0.0f;
  float sum = 0.0f;
  int32_t prev = offsets.back();
  for (int32_t cur : offsets) {
    sum += pool[prev] * pool[cur + 1] - pool[cur] * pool[prev + 1];
    prev = cur;
  }
  return sum * 0.5f;
}

float SignOf(float v) { return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f); }

int32_t SignOfInt(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool TriangleIsEmpty(const OffsetList& offsets, const std::vector<float>& pool, const std::array<int32_t, 3>& tri) {
  float ax = pool[tri[0]], ay = pool[tri[0] + 1];
  float bx = pool[tri[1]], by = pool[tri[1] + 1];
  float cx = pool[tri[2]], cy = pool[tri[2] + 1];
  float minX = std::min({ax, bx, cx}), maxX = std::max({ax, bx, cx});
  float minY = std::min({ay, by, cy}), maxY = std::max({ay, by, cy});
  for (int32_t v : offsets) {
    // Corners are recognised by offset, not by position, so another vertex at the same coordinates
    // is still tested.
    if (v == tri[0] || v == tri[1] || v == tri[2]) continue;
    float x = pool[v], y = pool[v + 1];
    if (x < minX || x > maxX || y < minY || y > maxY) continue;
    // Even-odd over the triangle's three edges (c -> a, a -> b, b -> c).
    bool inside = false;
    if (EdgeCounts(x, y, ax, ay, cx, cy)) inside = !inside;
    if (EdgeCounts(x, y, bx, by, ax, ay)) inside = !inside;
    if (EdgeCounts(x, y, cx, cy, bx, by)) inside = !inside;
    if (inside) return false;
  }
  return true;
}

bool PointInIndexedPolygon(float x, float y, const std::vector<float>& pool, const OffsetList& offsets) {
  if (offsets.empty()) return false;
  bool inside = false;
  int32_t j = offsets.back();
  for (int32_t i : offsets) {
    if (EdgeCounts(x, y, pool[i], pool[i + 1], pool[j], pool[j + 1])) inside = !inside;
    j = i;
  }
  return inside;
}

bool PointInFlatPolygon(float x, float y, const std::vector<float>& polygon) {
  size_t n = polygon.size() / 2;
  if (n == 0) return false;
  bool inside = false;
  size_t j = n - 1;
  for (size_t i = 0; i < n; ++i) {
    if (EdgeCounts(x, y, polygon[2 * i], polygon[2 * i + 1], polygon[2 * j], polygon[2 * j + 1])) inside = !inside;
    j = i;
  }
  return inside;
}

// Looks at the points alone: an edge between two of them may still leave a concave polygon.
bool AllPointsInPolygon(const std::vector<float>& polygon, const std::vector<float>& points) {
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    if (!PointInFlatPolygon(points[i], points[i + 1], polygon)) return false;
  return true;
}

bool SegmentCrossesPolygon(int32_t a, int32_t b, const OffsetList& polygon, const std::vector<float>& pool) {
  if (polygon.empty()) return false;
  float ax = pool[a], ay = pool[a + 1], bx = pool[b], by = pool[b + 1];
  int32_t e2 = polygon.back();
  for (int32_t e1 : polygon) {
    int32_t prev = e2;
    // The step to the next edge comes before the skips below, so that prev is right again after a
    // continue.
    e2 = e1;
    if (e1 == a || prev == a) continue;
    float x1 = pool[e1], y1 = pool[e1 + 1], x2 = pool[prev], y2 = pool[prev + 1];
    float den = (y2 - y1) * (bx - ax) - (x2 - x1) * (by - ay);
    if (std::fabs(den) < 0.05f) continue;
    float f = ay - y1;
    // s is the position along a-b and t the one along the edge: for a (0,0), b (2,0) and the edge
    // (1,-1) to (1,1), den is 4 and both come to 0.5, a crossing.
    float s = (f * (x2 - x1) - (ax - x1) * (y2 - y1)) / den;
    float t = (f * (bx - ax) - (ax - x1) * (by - ay)) / den;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return true;
  }
  return false;
}

int IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  float den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
  float numA = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
  float numB = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
  // This must precede the parallel test, which would catch the case too. It compares lines, not
  // extents: (0,0)-(1,0) and (2,0)-(3,0) also give 1.
  if (std::fabs(numA) < 0.05f && std::fabs(numB) < 0.05f && std::fabs(den) < 0.05f) return 1;
  if (std::fabs(den) < 0.05f) return 0;
  float ua = numA / den, ub = numB / den;
  if (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1) return 4;
  return 2;
}

bool PointInConvexPolygon(const Vector2& p, const std::vector<Vector2>& vertices) {
  size_t n = vertices.size();
  if (n < 3) return false;
  // A point inside lies on the same side of the edges all the way round, whichever side that is. A
  // zero product, for a point on an edge's line, counts for neither side, so borders are accepted.
  int pos = 0, neg = 0;
  for (size_t k = 0; k < n; ++k) {
    const Vector2& i = vertices[k];
    const Vector2& j = vertices[(k + 1) % n];
    if (i.Equals(p)) return true;
    float c = (j.y - i.y) * (p.x - i.x) - (j.x - i.x) * (p.y - i.y);
    if (c > 0) ++pos;
    if (c < 0) ++neg;
    if (pos > 0 && neg > 0) return false;
  }
  return true;
}
