/*
 * Keeps one terrain cell: its outline, its neighbours by direction, the surface flags drawn from
 * them, a hit test and its saved form. Edges bring in their end vertices, SortVertices turns those
 * into an outline, and ContainsPoint relies on that order. Likewise ClassifyNeighbours has to run
 * over the cells before ComputeSurfaceFlags, which reads the fills above and below and must run
 * again when a fill changes.
 */
#include "geometry/cells/VoronoiPolygon.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/cells/Voronoi.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"

namespace {
template <typename T>
bool Holds(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A vertex with no position yet counts as lying at the origin.
Vector2 PositionOf(const VoronoiVertex* v) { return v->position.value_or(Vector2()); }
}  // namespace

double DirectionAngle(const Vector2& from, const Vector2& to) {
  double dx = static_cast<double>(from.x) - to.x;
  double dy = static_cast<double>(from.y) - to.y;
  return -std::atan2(dx, dy) * (180.0 / 3.14159265358979323846);
}

CellDirection ClassifyDirection(const Vector2& from, const Vector2& to) {
  // The angle table's boundaries as exact comparisons, so that 45 and 135
  // degrees land where the table puts them whatever the rounding of atan2.
  float dx = from.x - to.x;
  float dy = from.y - to.y;
  // A positive dy means the target is higher on screen. From (0,0) to (10,-10) both sides are 10,
  // so the exact diagonal is Above; (10,-9) falls through to Right.
  if (std::fabs(dx) <= dy) return CellDirection::Above;
  if (std::fabs(dx) <= -dy) return CellDirection::Below;
  if (dx > 0) return CellDirection::Left;
  return CellDirection::Right;
}

VoronoiPolygon* VoronoiPolygon::Init(float x, float y) {
  site = Vector2(x, y);
  return this;
}

void VoronoiPolygon::AddNeighbour(VoronoiPolygon* cell) {
  if (!Holds(neighbours, cell)) neighbours.push_back(cell);
}

void VoronoiPolygon::AddEdge(VoronoiEdge* edge) {
  if (!edge || Holds(edges, edge)) return;
  edges.push_back(edge);
  // New vertices go to the end, so an edge added after SortVertices breaks the outline order until
  // the next sort.
  for (VoronoiVertex* v : {edge->vertexA, edge->vertexB})
    if (v && !Holds(vertices, v)) vertices.push_back(v);
}

void VoronoiPolygon::SortVertices() {
  // Built afresh on every call, so sorting twice gives the same outline.
  std::map<double, VoronoiVertex*> byAngle;
  for (VoronoiVertex* v : vertices) byAngle[DirectionAngle(site, PositionOf(v))] = v;
  vertices.clear();
  for (const auto& [angle, v] : byAngle) vertices.push_back(v);
}

void VoronoiPolygon::ClassifyNeighbours() {
  // This also drops the entries that cells handled earlier put here; the loop below restores them,
  // given that being neighbours is mutual.
  processed_.clear();
  below_.clear();
  above_.clear();
  right_.clear();
  left_.clear();
  for (VoronoiPolygon* n : neighbours) {
    if (!Holds(processed_, n)) {
      switch (ClassifyDirection(site, n->site)) {
        case CellDirection::Below:
          below_.push_back(n);
          n->above_.push_back(this);
          break;
        case CellDirection::Left:
          left_.push_back(n);
          n->right_.push_back(this);
          break;
        case CellDirection::Above:
          above_.push_back(n);
          n->below_.push_back(this);
          break;
        case CellDirection::Right:
          right_.push_back(n);
          n->left_.push_back(this);
          break;
      }
    }
    n->processed_.push_back(this);
    processed_.push_back(n);
  }
}

void VoronoiPolygon::ComputeSurfaceFlags() {
  auto anyFilled = [](const std::vector<VoronoiPolygon*>& cells, bool filled) {
    return std::any_of(cells.begin(), cells.end(), [&](const VoronoiPolygon* c) { return c->fill == filled; });
  };
  if (fill) {
    floor_ = anyFilled(above_, false);
    ceiling_ = anyFilled(below_, false);
  } else {
    floor_ = anyFilled(below_, true);
    ceiling_ = anyFilled(above_, true);
  }
  gap_ = !fill && floor_ && ceiling_;
}

bool VoronoiPolygon::ContainsPoint(const Vector2& point) const {
  // The bounding box always holds the origin, as the editor's hit test expects.
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Holding the origin can only enlarge the box, so this quick rejection never turns away a point
  // within the outline.
  for (const VoronoiVertex* v : vertices) {
    Vector2 p = PositionOf(v);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  if (point.x < minX || point.y < minY || point.x > maxX || point.y > maxY) return false;
  if (vertices.size() < 3) return false;
  int positive = 0, negative = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vector2 v = PositionOf(vertices[i]);
    Vector2 w = PositionOf(vertices[(i + 1) % vertices.size()]);
    if (point.Equals(v)) return true;
    // The sign tells on which side of the edge the point lies, and 0 means on the edge's line;
    // inside a convex outline the signs never differ. For the outline (0,0), (2,0), (0,2) and the
    // point (2,2), the first edge gives -4 and the second 4, so the point is outside.
    float c = (w.y - v.y) * (point.x - v.x) - (w.x - v.x) * (point.y - v.y);
    if (c > 0) ++positive;
    if (c < 0) ++negative;
    if (positive > 0 && negative > 0) return false;
  }
  return true;
}

std::vector<Vector2> VoronoiPolygon::GetVertices() const {
  std::vector<Vector2> out;
  out.reserve(vertices.size());
  for (const VoronoiVertex* v : vertices) out.push_back(PositionOf(v));
  return out;
}

Json::Value VoronoiPolygon::ToJson() const {
  Json::Value object = Json::Value::object();
  object["back"] = back;
  object["bord"] = border;
  object["fill"] = fill;
  object["fore"] = fore;
  object["x"] = WholeUnits(site.x);
  object["y"] = WholeUnits(site.y);
  return object;
}

// Links, outline and surface flags are left as they were and have to be worked out again after
// loading.
void VoronoiPolygon::LoadFromJson(const Json::Value& object) {
  site = Vector2(static_cast<float>(Json::GetInt(object, "x", 0)), static_cast<float>(Json::GetInt(object, "y", 0)));
  fill = Json::GetBool(object, "fill", false);
  back = Json::GetBool(object, "back", false);
  fore = Json::GetBool(object, "fore", false);
  border = Json::GetBool(object, "bord", false);
}
