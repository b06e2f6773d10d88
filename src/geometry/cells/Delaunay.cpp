/*
 * Triangulates a point set incrementally, by the Bowyer-Watson method. The list starts with one
 * oversized triangle; each point removes the triangles whose circumcircle holds it, and the rim of
 * that hole is joined to the point. Triangles still touching the starting one are dropped at the
 * end. Corners are matched by exact coordinates, which works because points are copied along
 * unchanged.
 */
#include "geometry/cells/Delaunay.h"

#include <algorithm>
#include <cmath>

#include "platform/ConsolePrint.h"

DelaunayPoint& DelaunayPoint::Init(float px, float py) {
  x = px;
  y = py;
  return *this;
}

bool DelaunayPoint::Equals(const DelaunayPoint* other) const { return other && x == other->x && y == other->y; }

DelaunayEdge& DelaunayEdge::Init(const DelaunayPoint& a, const DelaunayPoint& b) {
  p1 = a;
  p2 = b;
  return *this;
}

// Direction is ignored because two neighbours with the same winding run along their common edge in
// opposite directions.
bool DelaunayEdge::Equals(const DelaunayEdge* other) const {
  if (!other) return false;
  return (p1.Equals(other->p1) && p2.Equals(other->p2)) || (p1.Equals(other->p2) && p2.Equals(other->p1));
}

DelaunayTriangle& DelaunayTriangle::Init(const DelaunayPoint& a, const DelaunayPoint& b, const DelaunayPoint& c) {
  p1 = a;
  p2 = b;
  p3 = c;
  return *this;
}

bool DelaunayTriangle::SharesVertex(const DelaunayTriangle& o) const {
  for (const DelaunayPoint* a : {&p1, &p2, &p3})
    for (const DelaunayPoint* b : {&o.p1, &o.p2, &o.p3})
      if (a->Equals(b)) return true;
  return false;
}

// Positive when d lies inside the circumcircle of a counter-clockwise triangle; a clockwise one
// flips the sign. For (0, 0), (1, 0), (0, 1) and d = (0.25, 0.25) the result is 0.375.
float DelaunayTriangle::CircumcircleDeterminant(const DelaunayPoint& d) const {
  // Single precision on purpose: the listed triangulations depend on it.
  float ax = p1.x - d.x, ay = p1.y - d.y;
  float bx = p2.x - d.x, by = p2.y - d.y;
  float cx = p3.x - d.x, cy = p3.y - d.y;
  float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  return a2 * (bx * cy - by * cx) - b2 * (ax * cy - ay * cx) + c2 * (ax * by - ay * bx);
}

// The corners scale with the largest absolute coordinate, so the points lie well inside: m = 5
// gives (50, 0), (0, 50) and (-50, -50). They are listed counter-clockwise, as the circumcircle
// test needs.
DelaunayTriangle SuperTriangle(const std::vector<DelaunayPoint>& points) {
  float m = 0.0f;
  for (const DelaunayPoint& p : points) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
  DelaunayTriangle t;
  t.p1.Init(10 * m, 0);
  t.p2.Init(0, 10 * m);
  t.p3.Init(-10 * m, -10 * m);
  return t;
}

std::vector<DelaunayTriangle> DelaunayTriangulate(const std::vector<DelaunayPoint>& points) {
  std::vector<DelaunayTriangle> triangles;
  if (points.size() < 3) {
    // A room file can ask for this; callers handle the empty result.
    ConsolePrint("ERROR: Can not t:riangulate less than three vertices!");
    return triangles;
  }
  DelaunayTriangle super = SuperTriangle(points);
  triangles.push_back(super);
  std::vector<DelaunayEdge> edges;
  std::vector<DelaunayTriangle> kept;
  for (const DelaunayPoint& p : points) {
    edges.clear();
    // Walked from last to first; the survivors keep their order.
    kept.clear();
    for (size_t i = triangles.size(); i-- > 0;) {
      const DelaunayTriangle& t = triangles[i];
      if (t.CircumcircleDeterminant(p) > 0) {
        // Edges are stored in winding order, so the triangles later built from them stay
        // counter-clockwise.
        edges.push_back(DelaunayEdge().Init(t.p1, t.p2));
        edges.push_back(DelaunayEdge().Init(t.p2, t.p3));
        edges.push_back(DelaunayEdge().Init(t.p3, t.p1));
      } else {
        kept.push_back(t);
      }
    }
    std::reverse(kept.begin(), kept.end());
    triangles.swap(kept);
    // Edges met twice are inside the hole: both copies go.
    std::vector<bool> removed(edges.size(), false);
    // Signed indices matter: with no edges the start is -2 and the loop is skipped, where an
    // unsigned value would wrap to a huge one.
    for (long a = static_cast<long>(edges.size()) - 2; a >= 0; --a) {
      if (removed[static_cast<size_t>(a)]) continue;
      for (long b = static_cast<long>(edges.size()) - 1; b > a; --b) {
        if (removed[static_cast<size_t>(b)]) continue;
        if (edges[static_cast<size_t>(b)].Equals(edges[static_cast<size_t>(a)])) {
          removed[static_cast<size_t>(b)] = true;
          removed[static_cast<size_t>(a)] = true;
          break;
        }
      }
    }
    // One removed triangle leaves three rim edges and so three new triangles; two neighbours give
    // six edges, lose the shared pair and leave four.
    for (size_t e = 0; e < edges.size(); ++e)
      if (!removed[e]) triangles.push_back(DelaunayTriangle().Init(edges[e].p1, edges[e].p2, p));
  }
  std::vector<DelaunayTriangle> result;
  result.reserve(triangles.size());
  // Triangles with a corner of the starting triangle are scaffolding, since that corner is not an
  // input point.
  for (const DelaunayTriangle& t : triangles)
    if (!t.SharesVertex(super)) result.push_back(t);
  return result;
}
