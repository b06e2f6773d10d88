/*
 * Turns outlines given as flat coordinate lists into triangles. TriangulateWithHoles takes the
 * first list left as an outer, groups the lists inside it as its holes and keeps the others for
 * the next pass. Build puts a group's points into one pool, so that polygons need only carry
 * offsets into it, and merges the holes one by one into the outer through JoinHoleToOuter.
 * Triangulate then clips ears off the merged outline and adds the triangles that cover the
 * bridges.
 */
#include "geometry/CompoundPolygon.h"

#include <algorithm>

namespace {

// Wraps an index in both directions: -1 in a list of 4 gives ((-1) + 4) % 4 = 3. The list must not
// be empty, or the remainder divides by zero.
int32_t Wrapped(const OffsetList& list, long i) {
  long n = static_cast<long>(list.size());
  return list[static_cast<size_t>(((i % n) + n) % n)];
}

bool PointInTriangle(const std::vector<float>& pool, int32_t p, int32_t a, int32_t b, int32_t c) {
  return PointInFlatPolygon(pool[p], pool[p + 1], {pool[a], pool[a + 1], pool[b], pool[b + 1], pool[c], pool[c + 1]});
}

}  // namespace

void CompoundPolygon::Build(const std::vector<PointList>& lists) {
  triangles.points = ConcatPointLists(lists);
  triangles.pointCount = static_cast<int32_t>(triangles.points.size());
  // The polygons keep this pointer, so the pool must be complete before they are made and stay in
  // place afterwards.
  const std::vector<float>* pool = &triangles.points;
  polygons.clear();
  int32_t o = 0;
  for (const PointList& list : lists) {
    IndexedPolygon poly;
    poly.SetPool(pool);
    int32_t k = static_cast<int32_t>(list.size());
    if (k >= 2)
      for (int32_t j = 0; j < k / 2; ++j) poly.offsets.push_back(o + 2 * j);
    // An offset is the pool position of a point's x, with y right behind it. A list of 6 numbers
    // after one of 8 gets the offsets 8, 10 and 12.
    o += k;
    polygons.push_back(std::move(poly));
  }
  if (polygons.empty()) return;
  IndexedPolygon outer = std::move(polygons.front());
  polygons.pop_front();
  while (!polygons.empty()) {
    // Taken off the queue before joining, so the queue holds just the holes still to come, which a
    // bridge must not cross.
    IndexedPolygon hole = std::move(polygons.front());
    polygons.pop_front();
    outer = JoinHoleToOuter(outer, hole, *pool, polygons);
  }
  polygons.push_back(std::move(outer));
  if (polygons.front().size() >= 2) Triangulate(*pool, polygons.front());
}

void CompoundPolygon::Triangulate(const std::vector<float>& /*pool*/, IndexedPolygon& polygon) {
  // A square with one square hole joins to 8 corners and has 2 bridge triangles: 8 - 2 + 2 = 8
  // triangles.
  long t = static_cast<long>(polygon.size()) - 2 + static_cast<long>(polygon.bridgeTriangles.size() / 3);
  if (t < 1) return;
  std::vector<int32_t>& out = triangles.indices;
  out.assign(static_cast<size_t>(3 * t), 0);
  size_t written = 0;
  auto write = [&](int32_t a, int32_t b, int32_t c) {
    if (written + 3 > out.size()) return;
    out[written++] = a;
    out[written++] = b;
    out[written++] = c;
  };
  while (polygon.ClipEar()) write(polygon.ear[0], polygon.ear[1], polygon.ear[2]);
  const std::vector<int32_t>& bridges = polygon.bridgeTriangles;
  // Bridge triangles go out in whole triples, the last one added first.
  for (size_t end = bridges.size() / 3 * 3; end >= 3; end -= 3)
    write(bridges[end - 3], bridges[end - 2], bridges[end - 1]);
  // Clipping may stop before all expected ears are found; the cut drops the unused entries, which
  // would otherwise be triangles of zeros.
  out.resize(written);
  triangles.indexCount = static_cast<int32_t>(written);
}

// Tries each outer edge B-A with each hole edge C-D and takes the first pair whose bridges A-C and
// B-D cross nothing. Both edges are left out of the joined outline, which therefore runs round the
// four-cornered gap between them; two extra triangles fill that gap.
IndexedPolygon JoinHoleToOuter(const IndexedPolygon& outer, const IndexedPolygon& hole, const std::vector<float>& pool,
                               const std::deque<IndexedPolygon>& queue) {
  const OffsetList& P = outer.offsets;
  const OffsetList& H = hole.offsets;
  if (P.empty() || H.empty()) return outer;
  for (long d = 0; d < static_cast<long>(P.size()); ++d) {
    int32_t A = P[static_cast<size_t>(d)], B = Wrapped(P, d - 1);
    for (long e = 0; e < static_cast<long>(H.size()); ++e) {
      int32_t D = H[static_cast<size_t>(e)], C = Wrapped(H, e - 1);
      // All tests must pass; the smaller polygons (hole, remaining holes) go
      // first because they reject most pairs at a fraction of the cost.
      if (SegmentCrossesPolygon(C, A, H, pool) || SegmentCrossesPolygon(D, B, H, pool)) continue;
      bool blocked = false;
      for (const IndexedPolygon& other : queue) {
        if (SegmentCrossesPolygon(A, C, other.offsets, pool) || SegmentCrossesPolygon(D, B, other.offsets, pool)) {
          blocked = true;
          break;
        }
      }
      if (blocked || SegmentCrossesPolygon(A, C, P, pool) || SegmentCrossesPolygon(B, D, P, pool)) continue;

      IndexedPolygon joined;
      joined.SetPool(outer.pool);
      // The outer runs from A round to B, then the hole from D round to C, so the bridges B-D and
      // C-A arise from the order alone.
      for (size_t k = 0; k < P.size(); ++k) joined.offsets.push_back(Wrapped(P, d + static_cast<long>(k)));
      for (size_t k = 0; k < H.size(); ++k) joined.offsets.push_back(Wrapped(H, e + static_cast<long>(k)));
      // Triangles from holes joined earlier are carried along, as the old outer is replaced by the
      // joined one.
      joined.bridgeTriangles = outer.bridgeTriangles;
      std::vector<int32_t>& tris = joined.bridgeTriangles;
      // The gap has the corners A, C, D, B. If D lies inside the triangle B, A, C, the gap is
      // dented at D and must be split along A-D; otherwise it is split along B-C.
      if (PointInTriangle(pool, D, B, A, C))
        tris.insert(tris.end(), {D, B, A, A, C, D});
      else
        tris.insert(tris.end(), {A, C, B, D, B, C});
      return joined;
    }
  }
  return outer;
}

std::vector<float> ConcatPointLists(const std::vector<PointList>& lists) {
  std::vector<float> out;
  size_t n = 0;
  for (const PointList& l : lists) n += l.size();
  out.reserve(n);
  for (const PointList& l : lists) out.insert(out.end(), l.begin(), l.end());
  return out;
}

IndexedTriangles TriangulateWithHoles(const std::vector<PointList>& lists) {
  // Lists hold x, y pairs; a stray last number of an odd list is no point.
  std::vector<PointList> input;
  input.reserve(lists.size());
  size_t n = 0;
  for (const PointList& l : lists) {
    input.emplace_back(l.begin(), l.begin() + static_cast<long>(l.size() / 2 * 2));
    n += input.back().size();
  }
  IndexedTriangles result;
  result.Init(static_cast<int32_t>(n), static_cast<int32_t>(n / 2 * 3));
  // Each pass uses up at least the first list, so the loop ends.
  while (!input.empty()) {
    const PointList& outer = input.front();
    std::vector<PointList> group{outer};
    std::vector<PointList> deferred;
    for (size_t i = 1; i < input.size(); ++i) {
      const PointList& list = input[i];
      // An empty list joins the current group, where it adds nothing, instead of costing a pass of
      // its own. An empty outer takes in just other empty lists.
      bool inside = list.empty() || (!outer.empty() && AllPointsInPolygon(outer, list));
      if (inside)
        group.push_back(list);
      else
        deferred.push_back(list);
    }
    CompoundPolygon compound;
    compound.Build(group);
    result.Append(compound.triangles);
    // Replaced only now, because outer refers to an element of input.
    input = std::move(deferred);
  }
  result.Trim();
  return result;
}
