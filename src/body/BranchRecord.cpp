/*
 * Turns a creature's branches into JSON records and back. Writing puts each parent ahead of its
 * children, except where a parent cycle has to be cut, and numbers the records by position, so
 * that parents and shared organs can be named by number. Reading takes the records in array order,
 * builds each body, then adds hull, parent, limb, material, organ and the remaining numbers in an
 * order that lets the saved values win. A second pass joins branches to organs held by other
 * branches. An object record that cannot be used is logged and costs only itself and its
 * descendants.
 */
#include "body/BranchRecord.h"

#include <algorithm>
#include <map>

#include "app/Assets.h"
#include "app/Log.h"
#include "body/Branch.h"
#include "body/CreatureDocumentFields.h"
#include "body/DishEngine.h"
#include "geometry/Polygon.h"
#include "platform/Json.h"
#include "platform/Numbers.h"
#include "render/SpriteJson.h"
#include "render/ZelLight.h"
#include "render/ZelSprite.h"

using nlohmann::ordered_json;
namespace Fields = DocumentFields;

namespace {

// The writer leaves out a material value equal to its default and the reader fills it in from the
// same constant. Changing one therefore changes saved creatures too: a density of 0.05 is not in
// the file and would load as the new number.
const float kDefaultDensity = 0.05f;
const float kDefaultFriction = 0.2f;
const float kDefaultRestitution = 0.6f;

int IndexOf(const std::vector<b2Body*>& bodies, const b2Body* body) {
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i] == body) return static_cast<int>(i);
  return -1;
}

// Copies the vertices, passing over null ones, so the result can be shorter than the polygon's
// vertex list.
std::vector<Vector2> Points(const Polygon& polygon) {
  std::vector<Vector2> points;
  for (const SharedVector2& v : polygon.vertices)
    if (v) points.push_back(*v);
  return points;
}

// The branches in writing order: the first root's tree depth by depth, then
// each further root (a branch whose parent is missing or unwritten) with its
// own tree. A parent cycle without any root still gets written, from its
// first branch.
std::vector<Branch*> WritingOrder(const std::vector<Branch*>& branches) {
  std::vector<Branch*> order;
  std::vector<Branch*> left;
  // Nulls and repeats are dropped here, so one branch can never get two records.
  for (Branch* b : branches)
    if (b != nullptr && std::find(left.begin(), left.end(), b) == left.end()) left.push_back(b);
  auto contains = [](const std::vector<Branch*>& list, const Branch* b) {
    return std::find(list.begin(), list.end(), b) != list.end();
  };
  while (!left.empty()) {
    // The front branch is the fallback for a parent cycle. With X and Y as each other's parent, X
    // is taken as root and Y follows; X is then written before Y has a number, so X gets parent
    // -1.
    Branch* root = left.front();
    for (Branch* b : left) {
      if (b->parent == nullptr || !contains(left, b->parent)) {
        root = b;
        break;
      }
    }
    std::vector<Branch*> level{root};
    std::vector<Branch*> placed{root};
    // Breadth-first walk. For the list C (child of A), A (no parent), B (child of C), the root is
    // A and the levels are A, then C, then B. The placed list stops a cycle from being walked
    // twice.
    while (!level.empty()) {
      order.insert(order.end(), level.begin(), level.end());
      std::vector<Branch*> next;
      for (Branch* b : left) {
        if (contains(level, b->parent) && !contains(placed, b)) {
          next.push_back(b);
          placed.push_back(b);
        }
      }
      level = std::move(next);
    }
    std::vector<Branch*> rest;
    for (Branch* b : left)
      if (!contains(placed, b)) rest.push_back(b);
    left = std::move(rest);
  }
  return order;
}

// Builds one record. Values that match what the reader assumes for a missing key are mostly
// omitted. The organs map is updated here and shared by the whole run, whereas written is only
// read; the caller adds this branch to it afterwards.
ordered_json WriteRecord(Branch& b, int number, const std::vector<b2Body*>& bodies,
                         const std::map<const Branch*, int>& written, std::map<int, const IOrgan*>& organs,
                         const BranchPartRecords* parts) {
  ordered_json r = ordered_json::object();
  r["branch"] = number;
  if (b.shapeKind != 2) r["shape"] = b.shapeKind;
  if (b.shapeKind == 0) {
    Log("ERROR: how did you manage to save round branch? I'm phasing them out.");
    r["radius"] = JsonDecimal(4, 0.0f);
  } else if (b.shapeKind == 2) {
    ordered_json verts = ordered_json::array();
    if (auto* poly = dynamic_cast<BranchPoly*>(&b)) {
      for (const Polygon& piece : poly->pieces) verts.push_back(Fields::FlatList(Points(piece)));
    }
    r["verts"] = verts;
  }
  if (b.hull) r["hull"] = Fields::FlatList(Points(*b.hull));
  const ZelColor& base = Branch::DefaultColor();
  if (b.colour.GetR() != base.GetR() || b.colour.GetG() != base.GetG() || b.colour.GetB() != base.GetB())
    r["col"] = b.colour.ToJson();
  if (b.invisible) r["invis"] = true;
  if (b.buoyancy > 0) r["bouy"] = JsonDecimal(4, b.buoyancy);
  // Written unconditionally, because the reader takes 0 for a missing "drag" while a new branch
  // starts at 1.
  r["drag"] = JsonDecimal(4, b.drag);
  if (b.density != kDefaultDensity) r["dens"] = JsonDecimal(4, b.density);
  if (b.friction != kDefaultFriction) r["fric"] = JsonDecimal(4, b.friction);
  if (b.restitution != kDefaultRestitution) r["rest"] = JsonDecimal(4, b.restitution);
  if (b.limbRoot && b.limb != nullptr && parts != nullptr) r["limb"] = parts->LimbToJson(*b.limb);
  const Vector2 attach = b.attachPoint.value_or(Vector2());
  const Vector2 offset = b.parentOffset.value_or(Vector2());
  r["lx"] = JsonDecimal(4, attach.x);
  r["ly"] = JsonDecimal(4, attach.y);
  r["la"] = JsonDecimal(4, b.attachAngle);
  r["px"] = JsonDecimal(4, offset.x);
  r["py"] = JsonDecimal(4, offset.y);
  r["pa"] = JsonDecimal(4, b.angleOffset);
  r["pa0"] = JsonDecimal(4, b.referenceAngle);
  r["angle"] = JsonDecimal(4, b.GetAngleDegrees());
  if (!b.attachable) r["attach"] = false;
  if (b.invulnerable) r["invuln"] = true;
  if (!b.muscleMarks.empty()) {
    std::vector<Vector2> marks;
    // A mark without a local point is written as (0, 0), so the number of marks stays the same.
    for (const MuscleMark& m : b.muscleMarks) marks.push_back(m.local ? *m.local : Vector2());
    r["marks"] = Fields::FlatList(marks);
  }
  // An organ carried by several branches is written in full once, at the first of them. If
  // branches 2 and 5 share one, record 2 holds "organ" and record 5 holds "orgid" 2. Writing it
  // twice would load as two separate organs.
  if (b.organ != nullptr && parts != nullptr) {
    int holder = -1;
    for (const auto& [id, organ] : organs) {
      if (organ == b.organ) {
        holder = id;
        break;
      }
    }
    if (holder >= 0) {
      r["orgid"] = holder;
    } else {
      r["organ"] = parts->OrganToJson(*b.organ);
      organs[number] = b.organ;
    }
  }
  if (!b.decorSprites.empty()) r["spr"] = SpritesToJson(b.decorSprites);
  if (!b.lights.empty()) {
    ordered_json lights = ordered_json::array();
    for (const auto& light : b.lights) lights.push_back(light->ToJson());
    r["lights"] = lights;
  }
  int parentNumber = -1;
  // A parent that is not in the list, or not yet written, has no number. The branch then becomes a
  // root with -1, which the reader accepts as having no parent.
  if (b.parent != nullptr) {
    auto it = written.find(b.parent);
    if (it != written.end()) parentNumber = it->second;
  }
  r["parent"] = parentNumber;
  // The number is the body's position in the caller's list, so that list must keep its order for
  // whatever refers to bodies by number. A body not in the list leaves the key out, and the reader
  // then stores -1.
  const int body = IndexOf(bodies, b.body);
  if (body >= 0) {
    r["body"] = body;
  } else {
    Log("ERROR: could not find branch body to save!");
  }
  return r;
}

// The convex pieces of a shape-2 record; false when its
// "verts" are not lists of at least 3 finite points.
bool ReadPieces(const ordered_json& record, std::vector<Polygon>& pieces) {
  // On failure the output may already hold the pieces read so far, so the caller must discard it,
  // as FromJson does by dropping the branch.
  const ordered_json* verts = Json::GetArray(record, "verts");
  if (verts == nullptr || verts->empty() || verts->size() > BranchRecord::kMaxPieces) return false;
  for (const ordered_json& list : *verts) {
    std::vector<Vector2> points;
    if (!Fields::Points(list, 3, BranchRecord::kMaxPoints, points)) return false;
    Polygon piece;
    piece.vertices = MakeSharedVertices(points);
    pieces.push_back(std::move(piece));
  }
  return true;
}

// Gives no pieces when the drawing cannot be loaded; FromJson then relies on its check of the
// built body for fixtures.
std::vector<Polygon> RoundPieces(float radius) {
  SvgRef drawing = LoadSvgAsset("limbs/core.svg", 0.5f, 0.5f);
  if (!drawing) return {};
  return Polygon::FromSvgPaths(*drawing, "base", radius * 0.0625f, true);
}

}  // namespace

namespace BranchRecord {

ordered_json ToJson(const std::vector<Branch*>& branches, const std::vector<b2Body*>& bodies,
                    const BranchPartRecords* parts) {
  ordered_json records = ordered_json::array();
  std::map<const Branch*, int> written;
  std::map<int, const IOrgan*> organs;
  for (Branch* b : WritingOrder(branches)) {
    // The number is taken before the record is added, so it equals the record's index in the
    // array.
    const int number = static_cast<int>(records.size());
    records.push_back(WriteRecord(*b, number, bodies, written, organs, parts));
    written[b] = number;
  }
  return records;
}

// Returns the branches that could be built, in order of their saved numbers. Without a physics
// world, with too many records or with a record that is not an object, the result is empty.
std::vector<std::unique_ptr<Branch>> FromJson(const ordered_json& records, DishEngine& dish, Brain* brain,
                                              int groupIndex, const BranchPartRecords* parts) {
  std::vector<std::unique_ptr<Branch>> built;
  if (!records.is_array() || dish.physics == nullptr || dish.physics->world == nullptr) return built;
  if (records.size() > kMaxRecords) {
    Log("ERROR: " + std::to_string(records.size()) + " branch records are more than the " +
        std::to_string(kMaxRecords) + " a creature may have; not loaded");
    return built;
  }
  const int count = static_cast<int>(records.size());
  // Indexed by saved branch number, not by array position. A slot stays null until its branch is
  // complete, which is how later records detect a dropped parent or a repeated number.
  built.resize(records.size());
  b2World* world = dish.physics->world.get();

  // Checked before anything is built: organs made for the branches outlive
  // the list and must never point at a branch freed here.
  for (const ordered_json& record : records) {
    if (!record.is_object()) {
      Log("ERROR: null json object while loading branches!");
      return {};
    }
  }
  for (const ordered_json& record : records) {
    const int slot = Json::GetInt(record, "branch", 0);
    // With three records the valid numbers are 0 to 2. A record numbered 3 is dropped, and so is a
    // second record numbered 1, while the first one stays.
    if (slot < 0 || slot >= count || built[slot]) {
      Log("ERROR: dropped the branch record numbered " + std::to_string(slot) + " (out of range or repeated)");
      continue;
    }
    const int p = Json::GetInt(record, "parent", 0);
    Branch* parent = nullptr;
    if (p >= 0) {
      // The parent must already be built, since its position and limb are needed below. Dropping a
      // record thus drops its whole subtree: if 1 fails, its child 2 fails here, and then so does
      // 2's child 3.
      if (p >= count || !built[p] || p == slot) {
        Log("ERROR: could not find parent for treepart (maybe just wrong load order?)");
        continue;
      }
      parent = built[p].get();
    }

    b2Filter filter;
    filter.categoryBits = 1;
    filter.maskBits = 0xFFFF;
    // Box2D holds the group in 16 signed bits, and its sign decides whether members of the group
    // collide always or never. Clamping keeps the sign: 40000 becomes 32767, where a bare cast
    // would wrap to -25536.
    filter.groupIndex = static_cast<int16>(std::clamp(groupIndex, -32768, 32767));

    const float angle = Fields::Angle(record, "angle");
    const Vector2 offset(Fields::Coordinate(record, "px"), Fields::Coordinate(record, "py"));
    Vector2 position = offset;
    // The offset is added without turning it by the parent's angle: a parent at (10, 5) and an
    // offset of (2, -1) put the branch at (12, 4).
    if (parent != nullptr) position = Vector2::Add(offset, parent->GetPosition());

    ZelColor colour = Branch::DefaultColor();
    if (const ordered_json* col = Json::GetObject(record, "col")) colour = ZelColor::FromJson(col, Log);

    std::vector<Polygon> pieces;
    const int shape = Json::GetInt(record, "shape", 2);
    if (shape == 2) {
      if (!ReadPieces(record, pieces)) {
        Log("ERROR: dropped branch " + std::to_string(slot) + ": its \"verts\" are not lists of 3 to " +
            std::to_string(kMaxPoints) + " finite points");
        continue;
      }
    } else if (shape == 0) {
      pieces = RoundPieces(Fields::Float(record, "radius", 0.0f, 0.0f, 1000.0f));
    } else {
      Log("ERROR: dropped branch " + std::to_string(slot) + " of unknown shape " + std::to_string(shape));
      continue;
    }
    std::unique_ptr<Branch> branch = BranchPoly::Create(world, position, angle, std::move(pieces), filter, colour);
    // A body without fixtures has no shape to collide with and could never count as intact, so the
    // branch is destroyed before its object is released.
    if (branch->body == nullptr || branch->body->GetFixtureList() == nullptr) {
      Log("ERROR: dropped branch " + std::to_string(slot) + ": none of its pieces can be held");
      branch->Destroy();
      continue;
    }
    branch->dish = &dish;

    // The hull is optional: a bad one is logged and the branch stays without it. Only the first
    // convex piece is kept.
    if (const ordered_json* hull = Json::GetArray(record, "hull")) {
      std::vector<Vector2> points;
      if (Fields::Points(*hull, 3, kMaxPoints, points)) {
        std::vector<Polygon> hullPieces = Polygon::MakeConvexPieces(MakeSharedVertices(points), 1, 1, 1, 1);
        if (!hullPieces.empty()) {
          branch->hull = std::make_shared<Polygon>(hullPieces.front());
          branch->BuildHullShape();
        }
      } else {
        Log("ERROR: branch " + std::to_string(slot) + " has a \"hull\" that is not a list of finite points");
      }
    }

    branch->SetParent(parent, false);
    // The saved offset and angles are assigned after SetParent, so they are the values that
    // remain.
    branch->parentOffset = offset;
    branch->angleOffset = Fields::Angle(record, "pa");
    branch->referenceAngle = Fields::Angle(record, "pa0");

    // A branch continues its parent's limb unless its record has a "limb" of its own, which starts
    // a new one.
    Limb* limb = parent != nullptr ? parent->limb : nullptr;
    if (const ordered_json* limbObject = Json::GetObject(record, "limb")) {
      branch->limbRoot = true;
      limb = parts != nullptr ? parts->LimbFromJson(*limbObject, *branch) : nullptr;
    }
    // Joining is skipped when the branch already has this limb, so it is not added a second time
    // if reading the limb has attached it.
    if (limb != branch->limb) {
      branch->limb = limb;
      if (limb != nullptr && parts != nullptr) parts->LimbAddBranch(*limb, *branch);
    }

    // The material goes onto the fixtures before the organ: a kind that gives
    // its fixtures their own density when it takes the branch (a frill) keeps
    // it, as it had when the creature was saved.
    branch->density = Fields::Float(record, "dens", kDefaultDensity, 0.0f, 1000.0f);
    branch->friction = Fields::Float(record, "fric", kDefaultFriction, 0.0f, 1000.0f);
    branch->restitution = Fields::Float(record, "rest", kDefaultRestitution, 0.0f, 1000.0f);
    branch->ApplyMaterial();
    // The other numbers come after the organ: a kind that sets its branch's
    // drag when it takes the branch must not override what was saved.
    if (const ordered_json* organ = Json::GetObject(record, "organ")) {
      if (parts != nullptr) {
        parts->OrganFromJson(*organ, dish, brain, *branch);
      } else {
        Log("ERROR: branch " + std::to_string(slot) + " has an organ no organ kind can read; left out");
      }
    }
    branch->attachPoint = Vector2(Fields::Coordinate(record, "lx"), Fields::Coordinate(record, "ly"));
    branch->attachAngle = Fields::Angle(record, "la");
    branch->buoyancy = Fields::Float(record, "bouy", 0.0f, -1000.0f, 1000.0f);
    branch->drag = Fields::Float(record, "drag", 0.0f, 0.0f, 1000.0f);
    branch->attachable = Json::GetBool(record, "attach", true);
    branch->invulnerable = Json::GetBool(record, "invuln", false);
    branch->invisible = Json::GetBool(record, "invis", false);

    if (const ordered_json* marks = Json::GetArray(record, "marks")) {
      std::vector<Vector2> points;
      if (Fields::Points(*marks, 0, kMaxPoints, points)) {
        for (const Vector2& m : points) branch->AddMuscleMark(std::make_shared<Vector2>(m));
      } else {
        Log("ERROR: branch " + std::to_string(slot) + " has \"marks\" that are not a list of finite points");
      }
    }
    if (const ordered_json* sprites = Json::GetArray(record, "spr")) {
      // A list over the limit is left out whole, not cut short, and the branch itself is kept. The
      // lights below follow the same rule.
      if (sprites->size() <= kMaxSprites) {
        branch->decorSprites = SpritesFromJson(*sprites, branch->body);
      } else {
        Log("ERROR: branch " + std::to_string(slot) + " has more than " + std::to_string(kMaxSprites) +
            " sprites; they are left out");
      }
    }
    if (const ordered_json* lights = Json::GetArray(record, "lights")) {
      if (lights->size() <= kMaxSprites) {
        for (auto& light : LightsFromJson(*lights)) branch->lights.push_back(std::move(light));
      } else {
        Log("ERROR: branch " + std::to_string(slot) + " has more than " + std::to_string(kMaxSprites) +
            " lights; they are left out");
      }
    }
    // No "body": no number, so no joint can name it (0 would alias the first body).
    branch->savedBodyNumber = Json::GetInt(record, "body", -1);
    built[slot] = std::move(branch);
  }

  // Shared organs wait until all branches exist, so "orgid" may name any slot, even a later one.
  // Slots that were dropped are passed over.
  for (const ordered_json& record : records) {
    const int source = Json::GetInt(record, "orgid", -1);
    if (source < 0) continue;
    const int slot = Json::GetInt(record, "branch", 0);
    if (slot < 0 || slot >= count || !built[slot]) continue;
    if (source >= count || !built[source]) {
      Log("ERROR: referencing a organ of a branch that apparently doesn't exist: " + std::to_string(source));
      continue;
    }
    IOrgan* organ = built[source]->organ;
    if (organ == nullptr || parts == nullptr) {
      Log("ERROR: referencing a organ of a branch that apparently doesn't have one: " + std::to_string(source));
      continue;
    }
    // A branch that already has an organ keeps it.
    if (built[slot]->organ == nullptr) parts->OrganAddBranch(*organ, *built[slot]);
  }

  // Closing the gaps shifts positions: if number 1 of four is dropped, branch 2 ends up at index
  // 1. After this, a saved branch number must not be used as an index into the result.
  std::vector<std::unique_ptr<Branch>> result;
  for (auto& b : built) {
    if (!b) continue;
    if (!b->hullShape.empty()) b->UpdateHullDrag();
    result.push_back(std::move(b));
  }
  return result;
}

}  // namespace BranchRecord
