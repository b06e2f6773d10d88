#pragma once
#include <box2d/box2d.h>

#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class Brain;
class Branch;
class DishEngine;
class IOrgan;
class Limb;

// The organ and limb sub-records of a branch record, which the organ factory
// and the limb write and read. Without them branches load and save bare.
class BranchPartRecords {
 public:
  virtual ~BranchPartRecords() = default;
  // The organ's object ("organ").
  virtual nlohmann::ordered_json OrganToJson(const IOrgan& organ) const = 0;
  // Makes the organ of an "organ" object and attaches the branch to it; an
  // unknown or broken organ is reported and leaves the branch without one.
  virtual void OrganFromJson(const nlohmann::ordered_json& object, DishEngine& dish, Brain* brain,
                             Branch& branch) const = 0;
  // Another branch of an organ already made ("orgid").
  virtual void OrganAddBranch(IOrgan& organ, Branch& branch) const = 0;
  // The limb's object ("limb").
  virtual nlohmann::ordered_json LimbToJson(const Limb& limb) const = 0;
  // The limb of a "limb" object, started by the branch; none when broken.
  virtual Limb* LimbFromJson(const nlohmann::ordered_json& object, Branch& root) const = 0;
  // Appends a branch to the limb's branch list.
  virtual void LimbAddBranch(Limb& limb, Branch& branch) const = 0;
  // The branch is freed before any creature held it: the organ, which
  // outlives it, no longer names it.
  virtual void OrganForgetBranch(IOrgan& organ, Branch& branch) const {
    (void)organ;
    (void)branch;
  }
};

// One branch record as plain values: what the reader finds in the document
// and the writer puts there, apart from the live branch built from it. The
// organ, limb, sprite and light sub-records stay JSON: their own readers
// take them.
struct BranchDef {
  int number = 0;   // "branch"
  int parent = -1;  // "parent": -1 for a root
  int shape = 2;    // 2 polygon; 0 a round branch of "radius"
  float radius = 0.0f;
  std::vector<std::vector<Vector2>> pieces;       // "verts": convex pieces, body coordinates
  std::optional<std::vector<Vector2>> hull;       // "hull"
  std::optional<ZelColor> colour;                 // "col": none for the default colour
  bool invisible = false;                         // "invis"
  float buoyancy = 0.0f;                          // "bouy"
  float drag = 0.0f;                              // "drag"
  float density = 0.05f;                          // "dens"
  float friction = 0.2f;                          // "fric"
  float restitution = 0.6f;                       // "rest"
  std::optional<nlohmann::ordered_json> limb;     // "limb": the branch roots a limb
  Vector2 attachPoint;                            // "lx", "ly"
  float attachAngle = 0.0f;                       // "la"
  Vector2 parentOffset;                           // "px", "py"
  float angleOffset = 0.0f;                       // "pa"
  float referenceAngle = 0.0f;                    // "pa0"
  float angle = 0.0f;                             // "angle", degrees
  bool attachable = true;                         // "attach"
  bool invulnerable = false;                      // "invuln"
  std::vector<Vector2> marks;                     // "marks": muscle marks, body coordinates
  std::optional<nlohmann::ordered_json> organ;    // "organ"
  int organOf = -1;                               // "orgid": the record whose organ it shares
  std::optional<nlohmann::ordered_json> sprites;  // "spr"
  std::optional<nlohmann::ordered_json> lights;   // "lights"
  int body = -1;                                  // "body": -1 when the record names none
};

// Section [2] of the creature document: one record per branch.
namespace BranchRecord {

// The built branches' bodies by their records' "body" numbers, which the
// joint and muscle records name; where two records give one number, the
// later counts.
using BodyNumbers = std::map<int, b2Body*>;

// Most records a section may hold, and most pieces, points and sprites a
// record may hold; more are refused with an ERROR line.
constexpr size_t kMaxRecords = 1000;
constexpr size_t kMaxPieces = 64;
constexpr size_t kMaxPoints = 256;
constexpr size_t kMaxSprites = 256;

// The records of a branch list, tree by tree and depth by depth ("branch"
// numbers in that order); "body" is the branch's body's place in bodies.
// A second root follows the first tree with its subtree, "parent" -1.
nlohmann::ordered_json ToJson(const std::vector<Branch*>& branches, const std::vector<b2Body*>& bodies,
                              const BranchPartRecords* parts);

// The branches of section [2] in "branch" order, with bodies in the dish's
// world (collision group groupIndex), tree links, limbs, organs, marks,
// sprites and lights. A record that is not an object refuses the whole
// section: nothing is built and the list is empty. A record
// that is broken (bad "branch", "parent", shape or "verts") is dropped with
// an ERROR line, and so are the records that hang from it. The bodies of
// the built branches go into bodies, when given, by number. When nothing
// is built because the core could not be, why goes into refusal, when
// given, instead of a line of its own.
std::vector<std::unique_ptr<Branch>> FromJson(const nlohmann::ordered_json& records, DishEngine& dish, Brain* brain,
                                              int groupIndex, const BranchPartRecords* parts,
                                              BodyNumbers* bodies = nullptr, std::string* refusal = nullptr);

// Frees a built branch that no creature holds yet (a load that unwinds or
// stops): its body leaves the world and its organ forgets it.
void Discard(std::unique_ptr<Branch>& branch, const BranchPartRecords* parts);

// The pairs of pieces (every child of every fixture of the bodies, by its
// box as it lies) whose boxes overlap or touch, as the world's broad phase
// pairs them; counted up to cap, and past it cap + 1. The walk is bounded by
// the pieces, not by their pairs: a column of pieces apart in y is walked
// along y.
size_t OverlappingPiecePairs(const std::vector<b2Body*>& bodies, size_t cap);

}  // namespace BranchRecord
