/*
 * Turns the layers of an SVG limb drawing into plain records of branches, joints, marks, muscles
 * and lights, before a physics body exists. ReadDrawing gives each layer a position and convex
 * pieces from its outline, then lets the first part of the layer name decide which record it
 * becomes. The shared entry points go through a DrawingCache owned by appState, which keeps each
 * value it made and hands out deep copies, so a caller may change its copy freely.
 * LimbDrawingParents works on a finished reading and reduces its joints to a parent map without
 * loops.
 */
#include "body/limbs/LimbDrawing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "app/AppState.h"
#include "app/Log.h"
#include "geometry/ConvexDecomposition.h"
#include "geometry/svg/SVG.h"

namespace {

// Empty parts are kept and there is at least one part, so callers may use front() but must test
// the others: "joint_w__arm" gives "joint", "w", "" and "arm", and "" gives one empty part.
std::vector<std::string> SplitAtUnderscores(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = name.find('_', start);
    parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// Each piece goes through FixturePieces and may come back as several pieces or as none, so the
// result can be empty for an input that was not. Null vertices are skipped.
std::vector<Polygon> FixtureReadyPieces(const std::vector<Polygon>& pieces, const Vector2& centre) {
  std::vector<Polygon> ready;
  for (const Polygon& piece : pieces) {
    ConvexPiece points;
    for (const SharedVector2& v : piece.vertices) {
      if (v) points.push_back(b2Vec2(v->x - centre.x, v->y - centre.y));
    }
    for (const ConvexPiece& fit : FixturePieces(points)) {
      Polygon made;
      std::vector<Vector2> plain;
      for (const b2Vec2& p : fit) plain.emplace_back(p.x, p.y);
      made.vertices = MakeSharedVertices(plain);
      made.colour = piece.colour;
      // The vertices are already relative to the centre, so the piece's own centre is the origin.
      made.centre = std::make_shared<Vector2>(0.0f, 0.0f);
      ready.push_back(std::move(made));
    }
  }
  return ready;
}

namespace {

// Makes new vectors instead of moving the hull's own, because the pieces of one cut can share a
// hull and the caller still holds the outline.
std::shared_ptr<Polygon> RelativeHull(const Polygon& firstPiece, const Vector2& centre) {
  if (!firstPiece.hull) return nullptr;
  auto hull = std::make_shared<Polygon>();
  for (const SharedVector2& v : firstPiece.hull->vertices) {
    if (v) hull->vertices.push_back(std::make_shared<Vector2>(v->x - centre.x, v->y - centre.y));
  }
  // In the order a saved hull is read back, so that a limb saves the same
  // before and after a load (a hull the reader would cut stays whole).
  std::vector<Polygon> readBack = Polygon::MakeConvexPieces(hull->vertices, 1, 1, 1, 1);
  // The reader's order is taken only if it returns one piece with every vertex. If it splits the
  // hull or drops a point, the order from the outline stays.
  if (readBack.size() == 1 && readBack.front().vertices.size() == hull->vertices.size())
    hull->vertices = readBack.front().vertices;
  hull->colour = firstPiece.hull->colour;
  hull->centre = std::make_shared<Vector2>(0.0f, 0.0f);
  return hull;
}

}  // namespace

// The match is exact, case included. "rweak" gives a revolute joint with k 80000 and damping 144,
// while "Weld" matches no row and ends as a weld with known false, which lets the caller report
// it.
LimbJointType LimbJointTypeByName(const std::string& type) {
  struct Row {
    const char* name;
    LimbJointKind kind;
    float k;
    float damping;
  };
  static const Row kRows[] = {
      {"w", LimbJointKind::Weld, 0, 0},
      {"weld", LimbJointKind::Weld, 0, 0},
      {"r", LimbJointKind::Revolute, 0, 0},
      {"rveryweak", LimbJointKind::Revolute, 5000, 112},
      {"rweak", LimbJointKind::Revolute, 80000, 144},
      {"rmed", LimbJointKind::Revolute, 250000, 256},
      {"rstrong", LimbJointKind::Revolute, 350000, 288},
      {"rverystrong", LimbJointKind::Revolute, 450000, 480},
      {"none", LimbJointKind::None, 0, 0},
  };
  for (const Row& row : kRows) {
    if (type == row.name) return {row.kind, row.k, row.damping, true};
  }
  return {LimbJointKind::Weld, 0, 0, false};
}

namespace {

// The reading, its report lines gathered in order rather than printed.
LimbDrawing ReadDrawing(const SVG& drawing, float scale, std::vector<std::string>& reports) {
  auto InvalidLayer = [&](const std::string& name) { reports.push_back("ERROR: '" + name + "' is an invalid layer!"); };
  LimbDrawing read;
  // Group number to positions in read.marks. Positions stay right while the vector grows, where
  // pointers to its elements would not.
  std::map<int, std::vector<size_t>> groups;
  for (const auto& [name, objects] : drawing.layers) {
    // Layers in which no point list has two entries are not handed to FromSvgPaths; they take the
    // empty outline and are reported below.
    bool hasPoint = false;
    for (const auto& object : objects) {
      for (const auto& list : object->pointLists) hasPoint = hasPoint || list.size() >= 2;
    }
    std::vector<Polygon> outline =
        hasPoint ? Polygon::FromSvgPaths(drawing, name, scale, true) : std::vector<Polygon>{};
    if (outline.empty() || !outline.front().centre) {
      InvalidLayer(name);
      continue;
    }
    const Vector2 position = *outline.front().centre;
    // The pieces are cut before the role is known, so a joint, mark or light layer whose outline
    // yields no usable piece is rejected too, although only a branch keeps its pieces.
    std::vector<Polygon> pieces = FixtureReadyPieces(outline, position);
    if (pieces.empty()) {
      InvalidLayer(name);
      continue;
    }
    const std::vector<std::string> parts = SplitAtUnderscores(name);
    const std::string& role = parts.front();
    if (role == "joint") {
      if (parts.size() < 4) {
        InvalidLayer(name);
        continue;
      }
      if (parts[2].empty() || parts[3].empty()) {
        reports.push_back("ERROR: layer " + name + " has invalid branch/parent!");
        continue;
      }
      // "joint_rweak_body_arm" hangs child "arm" on parent "body" with type "rweak". The child is
      // the key, so a later joint layer for the same child replaces this one, and a fifth part is
      // ignored.
      read.joints[parts[3]] = {name, parts[1], parts[2], position};
    } else if (role == "mark") {
      if (parts.size() < 2) {
        InvalidLayer(name);
        continue;
      }
      read.marks.push_back({parts[1], "", std::make_shared<Vector2>(position)});
      if (parts.size() == 3) {
        const long wide = std::strtol(parts[2].c_str(), nullptr, 10);
        // Text that is no number and negative numbers become 0, which means no group. The upper
        // clamp comes before the narrowing to int, so a huge number ends as 1000000 instead of
        // wrapping.
        const int group = static_cast<int>(std::clamp(wide, 0L, 1000000L));
        if (group > 0) groups[group].push_back(read.marks.size() - 1);
      }
    } else if (role == "light" && parts.size() > 1) {
      // A layer named just "light" is the branch that carries the lights.
      if (parts[1].empty()) {
        InvalidLayer(name);
        continue;
      }
      read.lights.push_back({"light", parts[1], std::make_shared<Vector2>(position)});
    } else {
      LimbDrawingBranch branch;
      branch.layer = name;
      branch.name = role;
      // "arm_eye" asks for organ "eye" on branch "arm"; with three or more parts the organ stays
      // empty.
      if (parts.size() == 2) branch.organ = parts[1];
      branch.position = position;
      branch.hull = RelativeHull(outline.front(), position);
      branch.pieces = std::move(pieces);
      read.branches.push_back(std::move(branch));
      // A repeated name points to its newest layer, while the earlier ones stay in the branches
      // vector.
      read.branchByName[role] = read.branches.size() - 1;
    }
  }
  // Highest group first; within a group, consecutive marks pair up.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    // Marks 3, 5 and 8 of a group give the muscles 3-5 and 5-8, and a lone mark gives none.
    // Writing i + 1 on the left avoids the wrap that size() - 1 would risk with unsigned numbers.
    for (size_t i = 0; i + 1 < it->second.size(); ++i)
      read.muscles.push_back({it->first, it->second[i], it->second[i + 1]});
  }
  return read;
}

// Copies vectors and polygons. Keeping sharing, each object is copied once,
// so what two places of the original point to, the copy's two places point
// to as well; without, each place gets its own (exact for an original that
// shares nothing, and cheaper).
class DeepCopier {
 public:
  explicit DeepCopier(bool keepSharing) : keepSharing_(keepSharing) {}
  // Whether an object was reached twice (seen only while keeping sharing).
  bool MetSharing() const { return reached_ > vectors_.size() + polygons_.size(); }

  SharedVector2 Of(const SharedVector2& v) {
    if (!v) return nullptr;
    if (!keepSharing_) return std::make_shared<Vector2>(*v);
    ++reached_;
    // The key is the original's address, so the original must stay alive and in place while this
    // copier is used.
    auto [at, added] = vectors_.try_emplace(v.get());
    if (added) at->second = std::make_shared<Vector2>(*v);
    return at->second;
  }
  Polygon Of(const Polygon& polygon) {
    Polygon copy;
    copy.vertices.reserve(polygon.vertices.size());
    for (const SharedVector2& v : polygon.vertices) copy.vertices.push_back(Of(v));
    copy.colour = polygon.colour;
    copy.hull = Of(polygon.hull);
    copy.centre = Of(polygon.centre);
    return copy;
  }
  // A copy is registered only after its contents are copied, so a chain of hulls must end and not
  // lead back to its start.
  std::shared_ptr<Polygon> Of(const std::shared_ptr<Polygon>& polygon) {
    if (!polygon) return nullptr;
    if (!keepSharing_) return std::make_shared<Polygon>(Of(*polygon));
    ++reached_;
    auto found = polygons_.find(polygon.get());
    if (found != polygons_.end()) return found->second;
    auto made = std::make_shared<Polygon>(Of(*polygon));
    polygons_.emplace(polygon.get(), made);
    return made;
  }
  std::vector<Polygon> Of(const std::vector<Polygon>& polygons) {
    std::vector<Polygon> copy;
    copy.reserve(polygons.size());
    for (const Polygon& p : polygons) copy.push_back(Of(p));
    return copy;
  }
  LimbDrawingPoint Of(const LimbDrawingPoint& point) { return {point.branch, point.script, Of(point.point)}; }
  // The name map and the muscles hold positions rather than pointers. They stay valid as plain
  // copies because branches and marks are copied in the same order.
  LimbDrawing Of(const LimbDrawing& read) {
    LimbDrawing copy;
    copy.branches.reserve(read.branches.size());
    for (const LimbDrawingBranch& branch : read.branches)
      copy.branches.push_back(
          {branch.layer, branch.name, branch.organ, branch.position, Of(branch.pieces), Of(branch.hull)});
    copy.branchByName = read.branchByName;
    copy.joints = read.joints;
    for (const LimbDrawingPoint& mark : read.marks) copy.marks.push_back(Of(mark));
    copy.muscles = read.muscles;
    for (const LimbDrawingPoint& light : read.lights) copy.lights.push_back(Of(light));
    return copy;
  }

 private:
  bool keepSharing_;
  // Counts each arrival at a non-null pointer, repeats included, while the maps hold distinct
  // objects. Two polygons with one hull between them count 2 arrivals for 1 map entry, and that
  // surplus is what MetSharing looks for.
  size_t reached_ = 0;
  std::unordered_map<const Vector2*, SharedVector2> vectors_;
  std::unordered_map<const Polygon*, std::shared_ptr<Polygon>> polygons_;
};

// Drawings read and layers cut, by drawing object (and scale, and layer).
// An entry names its drawing weakly: once the drawing is gone the entry no
// longer matches (not even a new drawing at the same address) and is
// dropped at the next miss. Scales are keyed by their bits (-0 is not 0).
struct DrawingCache {
  static constexpr SharedSlot kSlot = SharedSlot::kLimbDrawings;
  template <typename Value>
  struct Entry {
    std::weak_ptr<const SVG> drawing;
    Value value;
    std::vector<std::string> reports;  // what the reading said
    bool sharing = false;              // whether copies must keep what the value shares
    Value Copy() const { return DeepCopier(sharing).Of(value); }
  };
  std::map<std::pair<const SVG*, uint32_t>, Entry<LimbDrawing>> reads;
  std::map<std::tuple<const SVG*, std::string, uint32_t>, Entry<std::vector<Polygon>>> layers;

  // The entry of the key for the drawing, made (make(reports)) when there is none.
  template <typename Key, typename Value, typename Make>
  static const Entry<Value>& Find(std::map<Key, Entry<Value>>& entries, const Key& key,
                                  const std::shared_ptr<const SVG>& drawing, Make make) {
    auto found = entries.find(key);
    // An entry whose drawing is gone locks to null, which cannot equal the drawing asked for,
    // since both callers return early on a null one.
    if (found != entries.end() && found->second.drawing.lock() == drawing) return found->second;
    // This may erase the entry that was just found, so the iterator must not be used from here on.
    std::erase_if(entries, [](const auto& entry) { return entry.second.drawing.expired(); });
    Entry<Value> made;
    made.drawing = drawing;
    made.value = make(made.reports);
    // A trial copy, thrown away, that only finds out whether the value shares objects. If it does
    // not, later copies can skip the maps.
    DeepCopier probe(true);
    probe.Of(made.value);
    made.sharing = probe.MetSharing();
    // Map nodes do not move, so the reference holds until its entry is erased or replaced, which a
    // later miss can do. Callers should copy from it at once and not keep it.
    return entries.insert_or_assign(key, std::move(made)).first->second;
  }
};

}  // namespace

LimbDrawing ReadLimbDrawing(const SVG& drawing, float scale) {
  std::vector<std::string> reports;
  LimbDrawing read = ReadDrawing(drawing, scale, reports);
  for (const std::string& line : reports) Log(line);
  return read;
}

// A null drawing gives an empty reading without a report. The scale is keyed by its bits because a
// NaN compared as a float would break the map's ordering.
LimbDrawing ReadSharedLimbDrawing(const std::shared_ptr<const SVG>& drawing, float scale) {
  if (!drawing) return {};
  const auto& read = DrawingCache::Find(
      appState->Owned<DrawingCache>().reads, {drawing.get(), std::bit_cast<uint32_t>(scale)}, drawing,
      [&](std::vector<std::string>& reports) { return ReadDrawing(*drawing, scale, reports); });
  for (const std::string& line : read.reports) Log(line);
  return read.Copy();
}

// The report list is left empty here, so unlike ReadSharedLimbDrawing there is nothing to print
// again on a hit.
std::vector<Polygon> CutSharedDrawingLayer(const std::shared_ptr<const SVG>& drawing, const std::string& layer,
                                           float scale) {
  if (!drawing) return {};
  return DrawingCache::Find(
             appState->Owned<DrawingCache>().layers, {drawing.get(), layer, std::bit_cast<uint32_t>(scale)}, drawing,
             [&](std::vector<std::string>&) { return Polygon::FromSvgPaths(*drawing, layer, scale, true); })
      .Copy();
}

// Joints whose child or parent is not a branch of the drawing are dropped without a report. Joints
// are tried in order of child name, so that order decides which one of a loop is lost: if a hangs
// on b and b on a, a keeps its parent and b's joint is skipped.
std::map<std::string, std::string> LimbDrawingParents(const LimbDrawing& drawing) {
  std::map<std::string, std::string> parents;
  for (const auto& [child, joint] : drawing.joints) {
    if (!drawing.branchByName.count(child) || !drawing.branchByName.count(joint.parent)) continue;
    // Walking up from the parent must not come back to the child.
    std::set<std::string> seen{child};
    bool loops = false;
    // Only accepted joints are walked, and those hold no loop, so the walk ends. A branch named as
    // its own parent is caught on the first step, since seen starts with the child.
    for (std::string at = joint.parent;;) {
      if (!seen.insert(at).second) {
        loops = true;
        break;
      }
      auto up = parents.find(at);
      if (up == parents.end()) break;
      at = up->second;
    }
    if (loops) {
      Log("ERROR: joint layer " + joint.layer + " would close a loop of branches; skipped");
      continue;
    }
    parents[child] = joint.parent;
  }
  return parents;
}
