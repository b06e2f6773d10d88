/*
 * Builds the linked graph of a Voronoi diagram and does the plane geometry it rests on. The graph
 * owns its vertices, edges, tiles and cells, while these point at one another with plain pointers,
 * so none may be used once the graph is gone. Creating an edge ties things together: it enters
 * itself in its two vertices and its cells and adds to the cells' perimeters.
 */
#include "geometry/cells/Voronoi.h"

#include <cmath>

VoronoiVertex* VoronoiVertex::Init(const Vector2& p) {
  position = p;
  return this;
}

VoronoiEdge* VoronoiEdge::Create(VoronoiGraph& graph, VoronoiVertex* vertexA, VoronoiVertex* vertexB,
                                 VoronoiPolygon* cellA, VoronoiPolygon* cellB) {
  // Without this search a repeated request would make a second edge and count its length twice in
  // the perimeters.
  for (VoronoiEdge* existing : vertexA->edges) {
    if ((existing->vertexA == vertexA && existing->vertexB == vertexB) ||
        (existing->vertexA == vertexB && existing->vertexB == vertexA))
      return existing;
  }
  auto owned = std::make_unique<VoronoiEdge>();
  VoronoiEdge* edge = graph.AdoptEdge(std::move(owned));
  // The ends must be set before AddEdge, which copies them into the cell's vertex list.
  edge->vertexA = vertexA;
  edge->vertexB = vertexB;
  edge->cellA = cellA;
  edge->cellB = cellB;
  vertexA->edges.push_back(edge);
  vertexB->edges.push_back(edge);
  if (cellA) cellA->AddEdge(edge);
  if (cellB) cellB->AddEdge(edge);
  Vector2 a = vertexA->position.value_or(Vector2());
  Vector2 b = vertexB->position.value_or(Vector2());
  float dx = a.x - b.x, dy = a.y - b.y;
  edge->length = std::sqrt(dx * dx + dy * dy);
  if (cellA) cellA->perimeter += edge->length;
  if (cellB) cellB->perimeter += edge->length;
  return edge;
}

bool VoronoiEdge::Equals(const VoronoiEdge& o) const {
  return (vertexA == o.vertexA && vertexB == o.vertexB) || (vertexA == o.vertexB && vertexB == o.vertexA);
}

bool DelaunayTile::CountSharedPoints(const DelaunayTile& other) const {
  int count = 0;
  size_t n = std::min<size_t>(3, corners.size()), m = std::min<size_t>(3, other.corners.size());
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < m; ++j) {
      const auto& a = corners[i]->position;
      const auto& b = other.corners[j]->position;
      if (a && b && std::fabs(a->x - b->x) < 1e-6f && std::fabs(a->y - b->y) < 1e-6f) ++count;
    }
  }
  // Neighbouring triangles have two corners in common; a single match is only a touching tip.
  return count > 1;
}

// Growing the vector moves the owning pointers, not the objects, so the address handed out stays
// good.
VoronoiVertex* VoronoiGraph::NewVertex() {
  vertices_.push_back(std::make_unique<VoronoiVertex>());
  return vertices_.back().get();
}

DelaunayTile* VoronoiGraph::NewTile() {
  tiles_.push_back(std::make_unique<DelaunayTile>());
  return tiles_.back().get();
}

VoronoiPolygon* VoronoiGraph::NewCell() {
  cells_.push_back(std::make_unique<VoronoiPolygon>());
  return cells_.back().get();
}

VoronoiEdge* VoronoiGraph::AdoptEdge(std::unique_ptr<VoronoiEdge> edge) {
  edges_.push_back(std::move(edge));
  return edges_.back().get();
}

// With (0,0), (2,0) and (0,2), d is 8 and the centre comes out as (1,1).
Vector2 Circumcenter(const Vector2& a, const Vector2& b, const Vector2& c) {
  float d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  float a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  float x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  float y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  return {x, y};
}

std::optional<Vector2> IntersectLines(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4) {
  // Each line becomes a*x + b*y = c, and the pair is solved by determinants: (0,0)-(2,0) with
  // (1,-1)-(1,1) gives det 4 and the point (1,0).
  float a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
  float a2 = p4.y - p3.y, b2 = p3.x - p4.x, c2 = a2 * p3.x + b2 * p3.y;
  float det = a1 * b2 - a2 * b1;
  if (det == 0.0f) return std::nullopt;
  return Vector2((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
}
