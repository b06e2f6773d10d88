#pragma once
#include <vector>

class VoronoiEdge;
class VoronoiVertex;

// A cell of a generated room: the Voronoi edges around one scattered point.
// The room generator builds on it; this is what the Voronoi edges need.
class VoronoiPolygon {
 public:
  float perimeter = 0.0f;                // sum of the lengths of the edges made for this cell
  std::vector<VoronoiEdge*> edges;       // each edge once, in the order added
  std::vector<VoronoiVertex*> vertices;  // the edges' end vertices, each once

  // Adds the edge unless it is already here, and its end vertices unless
  // they are already here (both by identity).
  void AddEdge(VoronoiEdge* edge);
};
