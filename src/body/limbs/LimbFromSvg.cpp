/*
 * Builds the parts of a limb in its dish's physics world from a read drawing. BuildLimbFromSvg
 * checks the limb and the scale, gets a reading and hands it to BuildLimb, which makes the
 * branches first, because parents, joints, muscles and organs all refer to them. The build uses
 * the reading up: pieces are moved out, and mark and light points are shifted in place. Each build
 * therefore needs a reading of its own, which the copies from ReadSharedLimbDrawing provide.
 */
#include "body/limbs/LimbFromSvg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/LimbDrawing.h"
#include "body/limbs/LimbTarget.h"
#include "render/ZelLight.h"

// Null without a dish or without its physics. CanBuild relies on this, and BuildLimb may then
// dereference both without asking again.
b2World* ILimbTarget::World() const { return dish && dish->physics ? dish->physics->world.get() : nullptr; }

namespace {

// The joint a joint layer asks for between parent and child; none for "none".
b2Joint* MakeJoint(PhysicsEngine& physics, Branch& parent, Branch& child, const LimbDrawingJoint& joint) {
  const LimbJointType type = LimbJointTypeByName(joint.type);
  if (!type.known) Log("'" + joint.type + "' is not a valid svg connection, default to weld");
  if (type.kind == LimbJointKind::None) return nullptr;
  if (type.kind == LimbJointKind::Weld) return physics.CreateWeldJoint(parent.body, child.body);
  // Bodies are made at angle 0, so this is the anchor in the parent's frame.
  Vector2 anchor = joint.anchor;
  // With the joint layer at (120, 40) and the parent at (100, 40), the local anchor is (20, 0).
  anchor.SubtractVector(parent.GetPosition());
  return physics.CreateRevoluteJoint(parent.body, child.body, &anchor, type.k, kLimbJointLimitDegrees, type.damping);
}

// The branch's marks and lights, made relative to its body position in place.
void TakePoints(Branch& branch, const std::string& name, LimbDrawing& read) {
  const Vector2 at = branch.GetPosition();
  for (LimbDrawingPoint& mark : read.marks) {
    if (mark.branch != name) continue;
    // Muscle templates hold this same vector, so the shift reaches them too. It must happen once
    // per mark, which holds because each name is visited once.
    mark.point->SubtractVector(at);
    branch.AddMuscleMark(mark.point);
  }
  for (LimbDrawingPoint& light : read.lights) {
    if (light.branch != name) continue;
    light.point->SubtractVector(at);
    std::shared_ptr<ZelLight> made = NewLightFromScript(light.script);
    if (!made) continue;
    made->offset = *light.point;
    made->bulb = true;
    branch.lights.push_back(std::move(made));
  }
}

bool CanBuild(ILimbTarget& limb, float scale) {
  if (limb.World() && std::isfinite(scale)) return true;
  Log("ERROR: a limb drawing needs a limb in a dish and a finite scale");
  return false;
}

// The limb's parts from the read drawing, whose mark and light vectors it takes.
int BuildLimb(ILimbTarget& limb, LimbDrawing& read) {
  b2World* world = limb.World();
  PhysicsEngine& physics = *limb.dish->physics;

  // Holds the last branch built under each name. An earlier one with the same name stays in the
  // limb but gets no joint, marks or organ.
  std::map<std::string, Branch*> byName;
  std::map<Branch*, std::string> organs;
  for (LimbDrawingBranch& layer : read.branches) {
    std::unique_ptr<BranchPoly> made =
        BranchPoly::Create(world, layer.position, 0.0f, std::move(layer.pieces), limb.filter, std::nullopt);
    if (!made || !made->body) {
      Log("ERROR: null branch '" + layer.name + "' from svg");
      continue;
    }
    made->SetHull(layer.hull);
    Branch* added = limb.AddBranch(std::move(made));
    if (!added) continue;
    byName[layer.name] = added;
    organs[added] = layer.organ;
  }

  const std::map<std::string, std::string> parentNames = LimbDrawingParents(read);
  // Also null when the parent's layer could not be built, so its child then counts as parentless.
  auto parentOf = [&](const std::string& name) -> Branch* {
    auto it = parentNames.find(name);
    if (it == parentNames.end()) return nullptr;
    auto parent = byName.find(it->second);
    return parent == byName.end() ? nullptr : parent->second;
  };
  int result = -1;
  Vector2 rootPosition;
  // The root is the first parentless branch by name; others are reported but stay in the limb.
  // This needs a pass of its own, because the next loop gives rootPosition to every parentless
  // branch it meets.
  for (const auto& [name, branch] : byName) {
    if (parentOf(name)) continue;
    if (result == 0) {
      Log("ERROR: limb has multiple parentless branches : " + name);
      continue;
    }
    rootPosition = branch->GetPosition();
    result = 0;
  }

  bool first = true;
  for (const auto& [name, branch] : byName) {
    if (Branch* parent = parentOf(name)) {
      branch->SetParent(parent, true);
      if (b2Joint* joint = MakeJoint(physics, *parent, *branch, read.joints.at(name))) limb.AddJoint(joint);
    } else {
      branch->attachPoint = rootPosition;
      branch->attachAngle = 0.0f;
    }
    TakePoints(*branch, name, read);
    // Muscles are added once, and by now byName is complete, so both ends can be looked up. A mark
    // that names no built branch gives a null end.
    if (first) {
      // The marks' vectors are shared: each becomes relative as its branch is linked.
      for (const LimbDrawingMuscle& muscle : read.muscles) {
        const LimbDrawingPoint& a = read.marks[muscle.markA];
        const LimbDrawingPoint& b = read.marks[muscle.markB];
        auto named = [&](const std::string& n) { return byName.count(n) ? byName.at(n) : nullptr; };
        limb.AddMuscleSpec({named(a.branch), named(b.branch), a.point, b.point, muscle.group});
      }
      first = false;
    }
    if (!organs[branch].empty()) limb.MakeOrgan(*branch, organs[branch]);
  }

  // Parents form no loop, so a limb with any named branch has a root, and this is reached only
  // when no branch was built.
  if (result != 0) {
    Log("ERROR: the limb drawing has no branch without a parent");
    return -1;
  }
  // By depth from the root; branches outside its tree stay, at the end.
  std::vector<Branch*> order = OrderBranchesByDepth(limb.Branches()).ToStack();
  // ReorderBranches expects the same set of branches, so those the depth order did not reach must
  // be appended rather than lost.
  for (Branch* branch : limb.Branches()) {
    if (std::find(order.begin(), order.end(), branch) == order.end()) order.push_back(branch);
  }
  limb.ReorderBranches(order);
  return result;
}

}  // namespace

int BuildLimbFromSvg(ILimbTarget& limb, const SVG& drawing, float scale) {
  if (!CanBuild(limb, scale)) return -1;
  LimbDrawing read = ReadLimbDrawing(drawing, scale);
  return BuildLimb(limb, read);
}

// A null drawing is treated as an empty reading, which BuildLimb then reports as having no root.
int BuildLimbFromSvg(ILimbTarget& limb, const std::shared_ptr<const SVG>& drawing, float scale) {
  if (!CanBuild(limb, scale)) return -1;
  LimbDrawing read = drawing ? ReadSharedLimbDrawing(drawing, scale) : LimbDrawing();
  return BuildLimb(limb, read);
}
