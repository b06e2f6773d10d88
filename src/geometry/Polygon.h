#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class SVG;

// A vertex that several polygons may hold: a hull holds the very vertices of
// the outline it was made from, and the pieces of one outline share one centre.
using SharedVector2 = std::shared_ptr<Vector2>;

// A coloured outline and the bridge from drawings to physics: outlines are
// validated, given a fixed winding and cut into convex pieces fit for fixtures.
class Polygon {
 public:
  std::vector<SharedVector2> vertices;  // the outline; the closing edge runs from last to first
  ZelColor colour;                      // white with alpha 1 until set
  std::shared_ptr<Polygon> hull;        // for a piece: the hull of the whole outline
  SharedVector2 centre;                 // cached; shared by all pieces of one outline

  // Sets the vertices; r, g, b are clamped to [0, 1], alpha is kept as given.
  Polygon& SetColor(std::vector<SharedVector2> verts, float r, float g, float b, float alpha);
  // Sets the centre to a new vector, the mean of the vertices, and returns it.
  SharedVector2 ComputeCenter();
  // Every vertex moves to centre + f * (v - centre); the centre is computed if missing.
  void ScaleAboutCenter(float f);
  // Every vertex -= o; the centre stays.
  void SubtractOffset(const Vector2& o);
  // x0, y0, x1, y1, ...
  std::vector<float> FlattenVertices() const;

  // Triangle-fan floats: the centre, then count + 1 rim points from the start
  // angle (degrees, 0 along +y) in steps of 360 / count (integer division).
  static std::vector<float> RegularFanVertices(int count, float radius, float startDegrees);
  // The vertices wound counter-clockwise (y up), the same objects, or empty
  // when they cannot be validated (a null vertex, a collinear set).
  static std::vector<SharedVector2> ValidateVerts(const std::vector<SharedVector2>& verts);
  // Convex pieces fit for physics fixtures, each with this colour and the
  // hull of the outline; the hull alone when the outline cannot be cut.
  std::vector<Polygon> Decompose() const;
  // Validates and decomposes an outline; the pieces and their hull share one centre.
  static std::vector<Polygon> MakeConvexPieces(const std::vector<SharedVector2>& verts, float r, float g, float b,
                                               float alpha);
  // Convex pieces of the "path" objects of one layer of a drawing, points
  // scaled by `scale`, each path in its fill colour and alpha. With firstOnly,
  // only the first object of the layer is looked at (no pieces when it is no
  // path). A missing layer gives no pieces.
  static std::vector<Polygon> FromSvgPaths(const SVG& drawing, const std::string& layer, float scale, bool firstOnly);
};

// Shared vertices made from plain points (a convenience for callers and tests).
std::vector<SharedVector2> MakeSharedVertices(const std::vector<Vector2>& points);
