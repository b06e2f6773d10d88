#include "body/limbs/BranchRecord.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "body/limbs/LimbDrawing.h"
#include "body/CreatureDocumentFields.h"
#include "body/dish/DishEngine.h"
#include "geometry/Polygon.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "platform/LongWork.h"
#include "render/sprites/SpriteJson.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"

using nlohmann::ordered_json;
namespace Fields = DocumentFields;

namespace {

const BranchDef kDefaults;

std::vector<Vector2> Points(const Polygon& polygon) {
  std::vector<Vector2> points;
  for (const SharedVector2& v : polygon.vertices)
    if (v) points.push_back(*v);
  return points;
}

// The branches in writing order: the first root's tree depth by depth, then
// each further root (a branch whose parent is missing or unwritten) with its
// own tree. A parent cycle without any root still gets written, from its
// first branch. Each branch's place and children are found once.
std::vector<Branch*> WritingOrder(const std::vector<Branch*>& branches) {
  std::vector<Branch*> left;
  std::unordered_map<const Branch*, size_t> place;
  for (Branch* b : branches)
    if (b != nullptr && place.try_emplace(b, left.size()).second) left.push_back(b);
  std::unordered_map<const Branch*, std::vector<Branch*>> children;  // in list order
  std::vector<Branch*> roots;                                        // parent missing or not in the list, in list order
  for (Branch* b : left) {
    if (b->Parent() != nullptr && place.count(b->Parent()) != 0) {
      children[b->Parent()].push_back(b);
    } else {
      roots.push_back(b);
    }
  }
  std::vector<char> placed(left.size(), 0);
  std::vector<Branch*> order;
  order.reserve(left.size());
  size_t nextRoot = 0;
  size_t nextLeft = 0;
  auto byPlace = [&place](const Branch* a, const Branch* b) { return place[a] < place[b]; };
  while (order.size() < left.size()) {
    // A child of a written branch is written with it: what is left hangs
    // from nothing written, or from a cycle.
    while (nextRoot < roots.size() && placed[place[roots[nextRoot]]]) ++nextRoot;
    while (placed[nextLeft]) ++nextLeft;
    Branch* root = nextRoot < roots.size() ? roots[nextRoot] : left[nextLeft];
    std::vector<Branch*> level{root};
    placed[place[root]] = 1;
    while (!level.empty()) {
      order.insert(order.end(), level.begin(), level.end());
      std::vector<Branch*> next;
      for (Branch* parent : level) {
        auto found = children.find(parent);
        if (found == children.end()) continue;
        for (Branch* b : found->second) {
          if (placed[place[b]]) continue;
          placed[place[b]] = 1;
          next.push_back(b);
        }
      }
      std::sort(next.begin(), next.end(), byPlace);
      level = std::move(next);
    }
  }
  return order;
}

// The plain record of a live branch; organs already written by an earlier
// record are named by that record's number.
BranchDef DefOf(Branch& b, int number, const std::unordered_map<const b2Body*, int>& bodies,
                const std::map<const Branch*, int>& written, std::unordered_map<const IOrgan*, int>& organs,
                const BranchPartRecords* parts) {
  BranchDef def;
  def.number = number;
  def.shape = b.ShapeKind();
  if (b.ShapeKind() == 2) {
    if (auto* poly = dynamic_cast<BranchPoly*>(&b)) {
      for (const Polygon& piece : poly->pieces) def.pieces.push_back(Points(piece));
    }
  }
  if (b.Hull()) def.hull = Points(*b.Hull());
  const ZelColor& base = Branch::DefaultColor();
  if (b.colour.GetR() != base.GetR() || b.colour.GetG() != base.GetG() || b.colour.GetB() != base.GetB())
    def.colour = b.colour;
  def.invisible = b.invisible;
  def.buoyancy = b.buoyancy;
  def.drag = b.drag;
  def.density = b.Material().density;
  def.friction = b.Material().friction;
  def.restitution = b.Material().restitution;
  if (b.limbRoot && b.limb != nullptr && parts != nullptr) def.limb = parts->LimbToJson(*b.limb);
  def.attachPoint = b.attachPoint.value_or(Vector2());
  def.attachAngle = b.attachAngle;
  def.parentOffset = b.ParentOffset().value_or(Vector2());
  def.angleOffset = b.AngleOffset();
  def.referenceAngle = b.ReferenceAngle();
  def.angle = b.GetAngleDegrees();
  def.attachable = b.attachable;
  def.invulnerable = b.invulnerable;
  for (const MuscleMark& m : b.MuscleMarks()) def.marks.push_back(m.local ? *m.local : Vector2());
  if (b.organ != nullptr && parts != nullptr) {
    if (auto found = organs.find(b.organ); found != organs.end()) def.organOf = found->second;
    if (def.organOf < 0) {
      def.organ = parts->OrganToJson(*b.organ);
      organs[b.organ] = number;
    }
  }
  if (!b.decorSprites.empty()) def.sprites = SpritesToJson(b.decorSprites);
  if (!b.lights.empty()) {
    ordered_json lights = ordered_json::array();
    for (const auto& light : b.lights) lights.push_back(light->ToJson());
    def.lights = lights;
  }
  if (b.Parent() != nullptr) {
    auto it = written.find(b.Parent());
    if (it != written.end()) def.parent = it->second;
  }
  auto body = bodies.find(b.body);
  def.body = body == bodies.end() ? -1 : body->second;
  return def;
}

ordered_json WriteRecord(const BranchDef& def) {
  ordered_json r = ordered_json::object();
  r["branch"] = def.number;
  if (def.shape != 2) r["shape"] = def.shape;
  if (def.shape == 0) {
    Log("ERROR: how did you manage to save round branch? I'm phasing them out.");
    r["radius"] = JsonDecimal(4, 0.0f);
  } else if (def.shape == 2) {
    ordered_json verts = ordered_json::array();
    for (const std::vector<Vector2>& piece : def.pieces) verts.push_back(Fields::FlatList(piece));
    r["verts"] = verts;
  }
  if (def.hull) r["hull"] = Fields::FlatList(*def.hull);
  if (def.colour) r["col"] = def.colour->ToJson();
  if (def.invisible) r["invis"] = true;
  if (def.buoyancy > 0) r["bouy"] = JsonDecimal(4, def.buoyancy);
  r["drag"] = JsonDecimal(4, def.drag);
  if (def.density != kDefaults.density) r["dens"] = JsonDecimal(4, def.density);
  if (def.friction != kDefaults.friction) r["fric"] = JsonDecimal(4, def.friction);
  if (def.restitution != kDefaults.restitution) r["rest"] = JsonDecimal(4, def.restitution);
  if (def.limb) r["limb"] = *def.limb;
  r["lx"] = JsonDecimal(4, def.attachPoint.x);
  r["ly"] = JsonDecimal(4, def.attachPoint.y);
  r["la"] = JsonDecimal(4, def.attachAngle);
  r["px"] = JsonDecimal(4, def.parentOffset.x);
  r["py"] = JsonDecimal(4, def.parentOffset.y);
  r["pa"] = JsonDecimal(4, def.angleOffset);
  r["pa0"] = JsonDecimal(4, def.referenceAngle);
  r["angle"] = JsonDecimal(4, def.angle);
  if (!def.attachable) r["attach"] = false;
  if (def.invulnerable) r["invuln"] = true;
  if (!def.marks.empty()) r["marks"] = Fields::FlatList(def.marks);
  if (def.organOf >= 0) {
    r["orgid"] = def.organOf;
  } else if (def.organ) {
    r["organ"] = *def.organ;
  }
  if (def.sprites) r["spr"] = *def.sprites;
  if (def.lights) r["lights"] = *def.lights;
  r["parent"] = def.parent;
  if (def.body >= 0) {
    r["body"] = def.body;
  } else {
    Log("ERROR: could not find branch body to save!");
  }
  return r;
}

// The convex pieces of a shape-2 record; false when its
// "verts" are not lists of at least 3 finite points.
bool ReadPieces(const ordered_json& record, std::vector<std::vector<Vector2>>& pieces) {
  const ordered_json* verts = Json::GetArray(record, "verts");
  if (verts == nullptr || verts->empty() || verts->size() > BranchRecord::kMaxPieces) return false;
  for (const ordered_json& list : *verts) {
    std::vector<Vector2> points;
    if (!Fields::Points(list, 3, BranchRecord::kMaxPoints, points)) return false;
    pieces.push_back(std::move(points));
  }
  return true;
}

// A sub-record list of at most BranchRecord::kMaxSprites entries; longer
// ones are left out with an ERROR line.
std::optional<ordered_json> ReadList(const ordered_json& record, const char* key, const char* what, int number) {
  const ordered_json* list = Json::GetArray(record, key);
  if (list == nullptr) return std::nullopt;
  if (list->size() <= BranchRecord::kMaxSprites) return *list;
  Log("ERROR: branch " + std::to_string(number) + " has more than " + std::to_string(BranchRecord::kMaxSprites) + " " +
      what + "; they are left out");
  return std::nullopt;
}

// The rest of a record whose "branch" and "parent" are read; false (with an
// ERROR line) when its shape cannot be built. Numbers out of bounds are
// refused field by field.
bool ReadDef(const ordered_json& record, BranchDef& def) {
  const std::string number = std::to_string(def.number);
  def.angle = Fields::Angle(record, "angle");
  def.parentOffset = Vector2(Fields::Coordinate(record, "px"), Fields::Coordinate(record, "py"));
  if (const ordered_json* col = Json::GetObject(record, "col")) def.colour = ZelColor::FromJson(col, Log);
  def.shape = Json::GetInt(record, "shape", 2);
  if (def.shape == 2) {
    if (!ReadPieces(record, def.pieces)) {
      Log("ERROR: dropped branch " + number + ": its \"verts\" are not lists of 3 to " +
          std::to_string(BranchRecord::kMaxPoints) + " finite points");
      return false;
    }
  } else if (def.shape == 0) {
    def.radius = Fields::Float(record, "radius", 0.0f, 0.0f, 1000.0f);
  } else {
    Log("ERROR: dropped branch " + number + " of unknown shape " + std::to_string(def.shape));
    return false;
  }
  if (const ordered_json* hull = Json::GetArray(record, "hull")) {
    std::vector<Vector2> points;
    if (Fields::Points(*hull, 3, BranchRecord::kMaxPoints, points)) {
      def.hull = std::move(points);
    } else {
      Log("ERROR: branch " + number + " has a \"hull\" that is not a list of finite points");
    }
  }
  def.angleOffset = Fields::Angle(record, "pa");
  def.referenceAngle = Fields::Angle(record, "pa0");
  if (const ordered_json* limb = Json::GetObject(record, "limb")) def.limb = *limb;
  def.density = Fields::Float(record, "dens", kDefaults.density, 0.0f, 1000.0f);
  def.friction = Fields::Float(record, "fric", kDefaults.friction, 0.0f, 1000.0f);
  def.restitution = Fields::Float(record, "rest", kDefaults.restitution, 0.0f, 1000.0f);
  if (const ordered_json* organ = Json::GetObject(record, "organ")) def.organ = *organ;
  def.attachPoint = Vector2(Fields::Coordinate(record, "lx"), Fields::Coordinate(record, "ly"));
  def.attachAngle = Fields::Angle(record, "la");
  def.buoyancy = Fields::Float(record, "bouy", 0.0f, -1000.0f, 1000.0f);
  def.drag = Fields::Float(record, "drag", 0.0f, 0.0f, 1000.0f);
  def.attachable = Json::GetBool(record, "attach", true);
  def.invulnerable = Json::GetBool(record, "invuln", false);
  def.invisible = Json::GetBool(record, "invis", false);
  if (const ordered_json* marks = Json::GetArray(record, "marks")) {
    if (!Fields::Points(*marks, 0, BranchRecord::kMaxPoints, def.marks)) {
      def.marks.clear();
      Log("ERROR: branch " + number + " has \"marks\" that are not a list of finite points");
    }
  }
  def.sprites = ReadList(record, "spr", "sprites", def.number);
  def.lights = ReadList(record, "lights", "lights", def.number);
  // No "body": no number, so no joint can name it (0 would alias the first body).
  def.body = Json::GetInt(record, "body", -1);
  return true;
}

// Branches built and not yet handed on: should the build unwind (out of
// memory), their bodies leave the world with them rather than outlive them.
class Unfinished {
 public:
  explicit Unfinished(const BranchPartRecords* parts) : parts_(parts) {}
  Unfinished(const Unfinished&) = delete;
  Unfinished& operator=(const Unfinished&) = delete;
  ~Unfinished() {
    for (auto* list : lists_)
      if (list != nullptr)
        for (auto& branch : *list) BranchRecord::Discard(branch, parts_);
    if (single_ != nullptr && *single_) {
      std::unique_ptr<Branch> branch = std::move(*single_);
      BranchRecord::Discard(branch, parts_);
    }
  }
  // At most two lists; watching takes no memory.
  void Watch(std::vector<std::unique_ptr<Branch>>& list) { lists_[lists_[0] == nullptr ? 0 : 1] = &list; }
  void Watch(std::unique_ptr<BranchPoly>& branch) { single_ = &branch; }
  // All handed on: nothing to undo.
  void Done() {
    lists_[0] = lists_[1] = nullptr;
    single_ = nullptr;
  }

 private:
  const BranchPartRecords* parts_;
  std::vector<std::unique_ptr<Branch>>* lists_[2] = {nullptr, nullptr};
  std::unique_ptr<BranchPoly>* single_ = nullptr;
};

std::vector<Polygon> RoundPieces(float radius) {
  SvgRef drawing = LoadSvgAsset("limbs/core.svg", 0.5f, 0.5f);
  if (!drawing) return {};
  return CutSharedDrawingLayer(drawing, "base", radius * 0.0625f);
}

// The live branch of a record, with its body in the dish's world, hung
// under parent; none, with why in `unheld`, when no piece can be held.
std::unique_ptr<Branch> Build(const BranchDef& def, Branch* parent, DishEngine& dish, Brain* brain, int groupIndex,
                              const BranchPartRecords* parts, std::string& unheld) {
  b2Filter filter;
  filter.categoryBits = 1;
  filter.maskBits = 0xFFFF;
  filter.groupIndex = static_cast<int16>(std::clamp(groupIndex, -32768, 32767));

  Vector2 position = def.parentOffset;
  if (parent != nullptr) position = Vector2::Add(def.parentOffset, parent->GetPosition());
  std::vector<Polygon> pieces;
  if (def.shape == 0) {
    pieces = RoundPieces(def.radius);
  } else {
    for (const std::vector<Vector2>& points : def.pieces) {
      Polygon piece;
      piece.vertices = MakeSharedVertices(points);
      pieces.push_back(std::move(piece));
    }
  }
  const size_t count = pieces.size();
  std::unique_ptr<BranchPoly> branch;
  Unfinished unfinished(parts);
  unfinished.Watch(branch);
  branch = BranchPoly::Create(dish.physics->world.get(), position, def.angle, std::move(pieces), filter,
                              def.colour.value_or(Branch::DefaultColor()), false);
  const std::string of = std::to_string(branch->unheldPieces) + " of its " + std::to_string(count) + " pieces";
  if (branch->body == nullptr || branch->body->GetFixtureList() == nullptr) {
    unheld = (count == 1 ? std::string("its one piece is") : "its " + std::to_string(count) + " pieces are all") +
             " too small or too thin for the physics to hold";
    branch->Destroy();
    return nullptr;
  }
  if (branch->unheldPieces > 0) {
    Log("ERROR: branch " + std::to_string(def.number) + " was made without " + of +
        ": too small or too thin for the physics");
  }
  branch->dish = &dish;

  if (def.hull) {
    std::vector<Polygon> hullPieces = Polygon::MakeConvexPieces(MakeSharedVertices(*def.hull), 1, 1, 1, 1);
    if (!hullPieces.empty()) {
      branch->SetHull(std::make_shared<Polygon>(hullPieces.front()));
    }
  }

  branch->SetParent(parent, false);
  branch->SetParentPose(def.parentOffset, def.angleOffset, def.referenceAngle);

  Limb* limb = parent != nullptr ? parent->limb : nullptr;
  if (def.limb) {
    branch->limbRoot = true;
    limb = parts != nullptr ? parts->LimbFromJson(*def.limb, *branch) : nullptr;
  }
  if (limb != branch->limb) {
    branch->limb = limb;
    if (limb != nullptr && parts != nullptr) parts->LimbAddBranch(*limb, *branch);
  }

  // The material goes onto the fixtures before the organ: a kind that gives
  // its fixtures their own density when it takes the branch (a frill) keeps
  // it, as it had when the creature was saved.
  branch->SetMaterial({def.density, def.friction, def.restitution});
  // The other numbers come after the organ: a kind that sets its branch's
  // drag when it takes the branch must not override what was saved.
  if (def.organ) {
    if (parts != nullptr) {
      parts->OrganFromJson(*def.organ, dish, brain, *branch);
    } else {
      Log("ERROR: branch " + std::to_string(def.number) + " has an organ no organ kind can read; left out");
    }
  }
  branch->attachPoint = def.attachPoint;
  branch->attachAngle = def.attachAngle;
  branch->buoyancy = def.buoyancy;
  branch->drag = def.drag;
  branch->attachable = def.attachable;
  branch->invulnerable = def.invulnerable;
  branch->invisible = def.invisible;
  for (const Vector2& m : def.marks) branch->AddMuscleMark(std::make_shared<Vector2>(m));
  if (def.sprites) branch->decorSprites = SpritesFromJson(*def.sprites, branch->body);
  if (def.lights) {
    for (auto& light : LightsFromJson(*def.lights)) branch->lights.push_back(std::move(light));
  }
  unfinished.Done();
  return branch;
}

}  // namespace

namespace BranchRecord {

ordered_json ToJson(const std::vector<Branch*>& branches, const std::vector<b2Body*>& bodies,
                    const BranchPartRecords* parts) {
  ordered_json records = ordered_json::array();
  std::map<const Branch*, int> written;
  std::unordered_map<const IOrgan*, int> organs;
  // Each body's first place, found once.
  std::unordered_map<const b2Body*, int> places;
  for (size_t i = 0; i < bodies.size(); ++i) places.try_emplace(bodies[i], static_cast<int>(i));
  for (Branch* b : WritingOrder(branches)) {
    const int number = static_cast<int>(records.size());
    records.push_back(WriteRecord(DefOf(*b, number, places, written, organs, parts)));
    written[b] = number;
  }
  return records;
}

std::vector<std::unique_ptr<Branch>> FromJson(const ordered_json& records, DishEngine& dish, Brain* brain,
                                              int groupIndex, const BranchPartRecords* parts, BodyNumbers* bodies,
                                              std::string* refusal) {
  std::vector<std::unique_ptr<Branch>> built;
  if (!records.is_array() || dish.physics == nullptr || dish.physics->world == nullptr) return built;
  if (records.size() > kMaxRecords) {
    Log("ERROR: " + std::to_string(records.size()) + " branch records are more than the " +
        std::to_string(kMaxRecords) + " a creature may have; not loaded");
    return built;
  }
  const int count = static_cast<int>(records.size());
  std::vector<std::unique_ptr<Branch>> result;
  Unfinished unfinished(parts);
  unfinished.Watch(built);
  unfinished.Watch(result);
  built.resize(records.size());
  std::vector<int> bodyNumbers(records.size(), -1);
  // Each record's branch number and the record whose organ it shares, in
  // record order: a dropped record's link still counts for a branch of its
  // number built by another record.
  std::vector<std::pair<int, int>> organLinks;

  // Checked before anything is built: organs made for the branches outlive
  // the list and must never point at a branch freed here.
  for (const ordered_json& record : records) {
    if (!record.is_object()) {
      Log("ERROR: null json object while loading branches!");
      return {};
    }
  }
  std::string coreWhy;  // a root (the core) that could not be built, and why
  size_t read = 0;
  for (const ordered_json& record : records) {
    // Work that must stop (a load past its time) builds nothing more, and
    // keeps nothing of what it built.
    if (++read % 64 == 0 && LongWork::Check() != LongWork::Stop::None) return {};
    BranchDef def;
    def.number = Json::GetInt(record, "branch", 0);
    def.organOf = Json::GetInt(record, "orgid", -1);
    organLinks.emplace_back(def.number, def.organOf);
    const int slot = def.number;
    if (slot < 0 || slot >= count || built[slot]) {
      Log("ERROR: dropped the branch record numbered " + std::to_string(slot) + " (out of range or repeated)");
      continue;
    }
    def.parent = Json::GetInt(record, "parent", 0);
    const int p = def.parent;
    Branch* parent = nullptr;
    if (p >= 0) {
      if (p >= count || !built[p] || p == slot) {
        Log("ERROR: could not find parent for treepart (maybe just wrong load order?)");
        continue;
      }
      parent = built[p].get();
    }
    if (!ReadDef(record, def)) continue;
    std::string unheld;
    built[slot] = Build(def, parent, dish, brain, groupIndex, parts, unheld);
    bodyNumbers[slot] = def.body;
    if (built[slot]) continue;
    if (p < 0 && coreWhy.empty()) {
      coreWhy = "its core (branch " + std::to_string(slot) + ") cannot be built: " + unheld;
    } else {
      Log("ERROR: dropped branch " + std::to_string(slot) + ": " + unheld);
    }
  }

  for (const auto& [slot, source] : organLinks) {
    if (source < 0) continue;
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
    if (built[slot]->organ == nullptr) parts->OrganAddBranch(*organ, *built[slot]);
  }

  result.reserve(static_cast<size_t>(count));
  for (int slot = 0; slot < count; ++slot) {
    std::unique_ptr<Branch>& b = built[slot];
    if (!b) continue;
    if (bodies != nullptr && bodyNumbers[slot] >= 0) (*bodies)[bodyNumbers[slot]] = b->body;
    if (!b->hullShape.empty()) b->UpdateHullDrag();
    result.push_back(std::move(b));
  }
  // Without its core the creature is refused: the caller says so, once.
  if (!coreWhy.empty()) {
    if (result.empty() && refusal != nullptr) {
      *refusal = coreWhy;
    } else {
      Log("ERROR: " + coreWhy);
    }
  }
  unfinished.Done();
  return result;
}

void Discard(std::unique_ptr<Branch>& branch, const BranchPartRecords* parts) {
  if (!branch) return;
  // The organ hears of the body's end first, as when a creature loses it.
  branch->Destroy();
  if (branch->organ != nullptr && parts != nullptr) parts->OrganForgetBranch(*branch->organ, *branch);
  branch.reset();
}

size_t OverlappingPiecePairs(const std::vector<b2Body*>& bodies, size_t cap) {
  std::vector<b2AABB> boxes;
  for (b2Body* body : bodies) {
    if (body == nullptr) continue;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      const int children = fixture->GetShape()->GetChildCount();
      for (int child = 0; child < children; ++child) {
        const b2AABB& box = fixture->GetAABB(child);
        if (box.IsValid()) boxes.push_back(box);
      }
    }
  }
  // The pairs overlapping along one axis bound those overlapping in both;
  // the sweep goes along the axis with fewer, so its walk is no longer than
  // that bound (counted in a sort and a search per piece).
  auto along = [&boxes](bool y) {
    std::vector<std::pair<float, float>> spans;
    spans.reserve(boxes.size());
    for (const b2AABB& box : boxes)
      spans.emplace_back(y ? box.lowerBound.y : box.lowerBound.x, y ? box.upperBound.y : box.upperBound.x);
    std::sort(spans.begin(), spans.end());
    size_t pairs = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
      auto past = std::upper_bound(spans.begin() + static_cast<long>(i) + 1, spans.end(), spans[i].second,
                                   [](float upper, const std::pair<float, float>& span) { return upper < span.first; });
      pairs += static_cast<size_t>(past - spans.begin()) - i - 1;
    }
    return pairs;
  };
  const size_t alongX = along(false);
  const size_t alongY = along(true);
  const bool sweepY = alongY < alongX;
  auto lower = [sweepY](const b2AABB& box) { return sweepY ? box.lowerBound.y : box.lowerBound.x; };
  auto upper = [sweepY](const b2AABB& box) { return sweepY ? box.upperBound.y : box.upperBound.x; };
  auto crossLower = [sweepY](const b2AABB& box) { return sweepY ? box.lowerBound.x : box.lowerBound.y; };
  auto crossUpper = [sweepY](const b2AABB& box) { return sweepY ? box.upperBound.x : box.upperBound.y; };
  std::sort(boxes.begin(), boxes.end(), [&](const b2AABB& a, const b2AABB& b) { return lower(a) < lower(b); });
  size_t pairs = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i % 1024 == 1023 && LongWork::Check() != LongWork::Stop::None) return pairs;
    for (size_t j = i + 1; j < boxes.size() && lower(boxes[j]) <= upper(boxes[i]); ++j) {
      if (crossLower(boxes[j]) <= crossUpper(boxes[i]) && crossLower(boxes[i]) <= crossUpper(boxes[j]) && ++pairs > cap)
        return pairs;
    }
  }
  return pairs;
}

}  // namespace BranchRecord
