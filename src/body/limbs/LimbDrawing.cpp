#include "body/limbs/LimbDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/Log.h"
#include "geometry/ConvexDecomposition.h"
#include "geometry/svg/SVG.h"

namespace {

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
      made.centre = std::make_shared<Vector2>(0.0f, 0.0f);
      ready.push_back(std::move(made));
    }
  }
  return ready;
}

namespace {

std::shared_ptr<Polygon> RelativeHull(const Polygon& firstPiece, const Vector2& centre) {
  if (!firstPiece.hull) return nullptr;
  auto hull = std::make_shared<Polygon>();
  for (const SharedVector2& v : firstPiece.hull->vertices) {
    if (v) hull->vertices.push_back(std::make_shared<Vector2>(v->x - centre.x, v->y - centre.y));
  }
  // In the order a saved hull is read back, so that a limb saves the same
  // before and after a load (a hull the reader would cut stays whole).
  std::vector<Polygon> readBack = Polygon::MakeConvexPieces(hull->vertices, 1, 1, 1, 1);
  if (readBack.size() == 1 && readBack.front().vertices.size() == hull->vertices.size())
    hull->vertices = readBack.front().vertices;
  hull->colour = firstPiece.hull->colour;
  hull->centre = std::make_shared<Vector2>(0.0f, 0.0f);
  return hull;
}

bool InvalidLayer(const std::string& name) {
  Log("ERROR: '" + name + "' is an invalid layer!");
  return false;
}

}  // namespace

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

LimbDrawing ReadLimbDrawing(const SVG& drawing, float scale) {
  LimbDrawing read;
  std::map<int, std::vector<size_t>> groups;
  for (const auto& [name, objects] : drawing.layers) {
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
        Log("ERROR: layer " + name + " has invalid branch/parent!");
        continue;
      }
      read.joints[parts[3]] = {name, parts[1], parts[2], position};
    } else if (role == "mark") {
      if (parts.size() < 2) {
        InvalidLayer(name);
        continue;
      }
      read.marks.push_back({parts[1], "", std::make_shared<Vector2>(position)});
      if (parts.size() == 3) {
        const long wide = std::strtol(parts[2].c_str(), nullptr, 10);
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
      if (parts.size() == 2) branch.organ = parts[1];
      branch.position = position;
      branch.hull = RelativeHull(outline.front(), position);
      branch.pieces = std::move(pieces);
      read.branches.push_back(std::move(branch));
      read.branchByName[role] = read.branches.size() - 1;
    }
  }
  // Highest group first; within a group, consecutive marks pair up.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    for (size_t i = 0; i + 1 < it->second.size(); ++i)
      read.muscles.push_back({it->first, it->second[i], it->second[i + 1]});
  }
  return read;
}

std::map<std::string, std::string> LimbDrawingParents(const LimbDrawing& drawing) {
  std::map<std::string, std::string> parents;
  for (const auto& [child, joint] : drawing.joints) {
    if (!drawing.branchByName.count(child) || !drawing.branchByName.count(joint.parent)) continue;
    // Walking up from the parent must not come back to the child.
    std::set<std::string> seen{child};
    bool loops = false;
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
