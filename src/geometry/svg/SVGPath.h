#pragma once
#include <string_view>
#include <vector>

#include "geometry/svg/SVGObject.h"

// A plain point of the curve flattening.
struct P2 {
  float x = 0;
  float y = 0;
};
P2 NewP2(float x, float y);

// The pen of one path read: the current point and the start of the subpath.
struct PenState {
  float penX = 0, penY = 0;
  float startX = 0, startY = 0;
};

// A path element: its "d" data flattened into the object's one point list.
// Curves become `curveSegments` samples each; arcs are not supported.
class SVGPath : public SVGObject {
 public:
  int curveSegments = 5;  // samples per flattened curve
  float reflectX = 0;     // the reflected control point the smooth curves use
  float reflectY = 0;

  SVGPath& Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain);
  // Cuts the data at its command letters and reads each command in turn.
  void ReadPathData(std::string_view d);
  // Appends one command's points and answers the new pen. A command whose
  // numbers run short stops at its last complete group.
  PenState ParsePathData(char command, PenState pen, std::string_view numbers);
};

// Samples at t = i / n for i = 0 .. n - 1 (never the end point); a sample
// within 0.005 of the last kept one on both axes is dropped.
std::vector<P2> FlattenCubicBezier(P2 p0, P2 p1, P2 p2, P2 p3, int n);
std::vector<P2> FlattenQuadraticBezier(P2 p0, P2 p1, P2 p2, int n);
// Both coordinates differ by less than 0.005.
bool PointsNear(P2 a, P2 b);
