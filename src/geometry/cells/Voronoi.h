#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/cells/VoronoiPolygon.h"

class VoronoiGraph;

// A Voronoi vertex: the circumcentre of a Delaunay triangle, or a cut point.
class VoronoiVertex {
 public:
  std::optional<Vector2> position;  // none until set
  std::vector<VoronoiEdge*> edges;  // edges ending here, each once

  VoronoiVertex* Init(const Vector2& p);
};

// A Voronoi edge between two vertices, separating two cells.
class VoronoiEdge {
 public:
  VoronoiVertex* vertexA = nullptr;
  VoronoiVertex* vertexB = nullptr;
  VoronoiPolygon* cellA = nullptr;
  VoronoiPolygon* cellB = nullptr;
  float length = 0.0f;

  // The edge between the two vertices: an existing one (found from vertexA's
  // side) is answered unchanged; a new one is registered with both vertices
  // and both cells, and its length added to both cells' perimeters.
  static VoronoiEdge* Create(VoronoiGraph& graph, VoronoiVertex* vertexA, VoronoiVertex* vertexB, VoronoiPolygon* cellA,
                             VoronoiPolygon* cellB);
  // Joins the same two vertex objects, in either order.
  bool Equals(const VoronoiEdge& other) const;
};

// One Delaunay triangle as a tile: its corners, its circumcentre and the
// tiles it shares an edge with.
class DelaunayTile {
 public:
  std::vector<VoronoiVertex*> corners;
  VoronoiVertex* centre = nullptr;
  std::vector<DelaunayTile*> neighbours;

  // True when more than one pair of corners match within 1e-6 (a shared edge).
  bool CountSharedPoints(const DelaunayTile& other) const;
};

// Owns every vertex, edge, tile and cell of one generated room; they refer to
// each other freely and all go together with the graph.
class VoronoiGraph {
 public:
  VoronoiVertex* NewVertex();
  DelaunayTile* NewTile();
  VoronoiPolygon* NewCell();
  VoronoiEdge* AdoptEdge(std::unique_ptr<VoronoiEdge> edge);

  const std::vector<std::unique_ptr<VoronoiVertex>>& Vertices() const { return vertices_; }
  const std::vector<std::unique_ptr<VoronoiEdge>>& Edges() const { return edges_; }
  const std::vector<std::unique_ptr<DelaunayTile>>& Tiles() const { return tiles_; }
  const std::vector<std::unique_ptr<VoronoiPolygon>>& Cells() const { return cells_; }

 private:
  std::vector<std::unique_ptr<VoronoiVertex>> vertices_;
  std::vector<std::unique_ptr<VoronoiEdge>> edges_;
  std::vector<std::unique_ptr<DelaunayTile>> tiles_;
  std::vector<std::unique_ptr<VoronoiPolygon>> cells_;
};

// Centre of the circle through a, b and c (single precision; no guard for collinear points).
Vector2 Circumcenter(const Vector2& a, const Vector2& b, const Vector2& c);
// Where the infinite lines p1p2 and p3p4 cross; none when parallel.
std::optional<Vector2> IntersectLines(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4);
