#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Polygon.h"
#include "geometry/Vector2.h"

class SVG;

// How a limb drawing's layer joins a branch to its parent.
enum class LimbJointKind { None, Weld, Revolute };

// The joint a joint layer's type asks for: "w"/"weld" weld, "r" a free
// revolute joint, "rveryweak" ... "rverystrong" revolute springs, "none"
// no joint; anything else is a weld (`known` false).
struct LimbJointType {
  LimbJointKind kind = LimbJointKind::Weld;
  float k = 0.0f;        // spring constant of a revolute joint
  float damping = 0.0f;  // its damping (0 is taken as 1.0 by the physics)
  bool known = true;
};
LimbJointType LimbJointTypeByName(const std::string& type);
// Revolute joints of limb drawings turn at most this far either way.
inline constexpr float kLimbJointLimitDegrees = 115.0f;

// One branch layer of a limb drawing, read but not yet built.
struct LimbDrawingBranch {
  std::string layer;              // the layer it came from
  std::string name;               // first part of the layer name
  std::string organ;              // second part of a two-part name, else ""
  Vector2 position;               // the outline's centre
  std::vector<Polygon> pieces;    // convex, at most 8 vertices, relative to position
  std::shared_ptr<Polygon> hull;  // the outline's convex hull, relative to position
};

// A joint layer, by the child it hangs.
struct LimbDrawingJoint {
  std::string layer;
  std::string type;
  std::string parent;
  Vector2 anchor;  // the layer's centre, in drawing coordinates
};

// A point of a mark or light layer, in drawing coordinates until a branch takes it.
struct LimbDrawingPoint {
  std::string branch;   // the branch it belongs to ("light" for lights)
  std::string script;   // a light's script
  SharedVector2 point;  // shared with the muscle templates that use it
};

// Two marks of one muscle group, consecutive in layer-name order.
struct LimbDrawingMuscle {
  int group = 0;
  size_t markA = 0;  // positions in `marks`
  size_t markB = 0;
};

// Everything a limb drawing says, layer by layer (in ascending name order),
// with the invalid layers already reported and left out.
struct LimbDrawing {
  std::vector<LimbDrawingBranch> branches;         // in layer order, repeats included
  std::map<std::string, size_t> branchByName;      // the last layer of each name
  std::map<std::string, LimbDrawingJoint> joints;  // by child name; a later layer replaces
  std::vector<LimbDrawingPoint> marks;
  std::vector<LimbDrawingMuscle> muscles;  // highest group first, then mark order
  std::vector<LimbDrawingPoint> lights;
};

// Convex pieces made fit for fixtures (at most 8 vertices, no slivers),
// moved to be relative to the centre; their colours kept.
std::vector<Polygon> FixtureReadyPieces(const std::vector<Polygon>& pieces, const Vector2& centre);

// Reads a limb drawing at the scale; problems are reported through the
// game print ("'<layer>' is an invalid layer!" and the like).
LimbDrawing ReadLimbDrawing(const SVG& drawing, float scale);

// ReadLimbDrawing of a shared drawing, read once per drawing object and
// scale and kept while that object lives (a drawing loaded anew is a new
// object, so emptying the SVG cache reads again). Each call gets a copy of
// its own, no vector shared with another call's, and the reading's report
// lines are printed again.
LimbDrawing ReadSharedLimbDrawing(const std::shared_ptr<const SVG>& drawing, float scale);

// Polygon::FromSvgPaths(drawing, layer, scale, true) of a shared drawing,
// cut once per drawing object, layer and scale and kept as above. Each call
// gets a copy of its own; what the cut's polygons share (their hull, their
// centre, vertices) the copy's share among themselves.
std::vector<Polygon> CutSharedDrawingLayer(const std::shared_ptr<const SVG>& drawing, const std::string& layer,
                                           float scale);

// The parent name of each branch of the drawing's name map whose joint names
// a known branch, with the joints that would close a loop of parents
// reported and dropped.
std::map<std::string, std::string> LimbDrawingParents(const LimbDrawing& drawing);
