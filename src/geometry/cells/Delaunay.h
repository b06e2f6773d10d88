#pragma once
#include <vector>

// Incremental (Bowyer-Watson) Delaunay triangulation of scattered points.
// Points are compared by their exact coordinates throughout.

struct DelaunayPoint {
  float x = 0.0f;
  float y = 0.0f;

  DelaunayPoint& Init(float px, float py);
  // Both coordinates exactly equal; false for nothing.
  bool Equals(const DelaunayPoint* other) const;
  bool Equals(const DelaunayPoint& other) const { return Equals(&other); }
};

struct DelaunayEdge {
  DelaunayPoint p1;
  DelaunayPoint p2;

  DelaunayEdge& Init(const DelaunayPoint& a, const DelaunayPoint& b);
  // The same two end points, in either order; false for nothing.
  bool Equals(const DelaunayEdge* other) const;
  bool Equals(const DelaunayEdge& other) const { return Equals(&other); }
};

// Counter-clockwise (y up) like the super-triangle every triangle descends from.
struct DelaunayTriangle {
  DelaunayPoint p1;
  DelaunayPoint p2;
  DelaunayPoint p3;

  DelaunayTriangle& Init(const DelaunayPoint& a, const DelaunayPoint& b, const DelaunayPoint& c);
  // Some corner equals some corner of the other.
  bool SharesVertex(const DelaunayTriangle& other) const;
  // Positive when the point lies strictly inside the circumcircle (single precision).
  float CircumcircleDeterminant(const DelaunayPoint& d) const;
};

// A counter-clockwise triangle enclosing the square [-m, m]^2, m the largest
// absolute coordinate.
DelaunayTriangle SuperTriangle(const std::vector<DelaunayPoint>& points);

// The triangles in the order made; empty (with an ERROR line) for fewer than
// three points, and empty when the points are (nearly) collinear.
std::vector<DelaunayTriangle> DelaunayTriangulate(const std::vector<DelaunayPoint>& points);
