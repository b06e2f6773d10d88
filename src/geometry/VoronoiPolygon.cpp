/*
 * Grows a cell's edge and vertex lists, ignoring null pointers and using linear searches to keep
 * out duplicates.
 */
#include "geometry/VoronoiPolygon.h"

#include <algorithm>

#include "geometry/Voronoi.h"

void VoronoiPolygon::AddEdge(VoronoiEdge* edge) {
  if (!edge || std::find(edges.begin(), edges.end(), edge) != edges.end()) return;
  edges.push_back(edge);
  for (VoronoiVertex* v : {edge->vertexA, edge->vertexB})
    if (v && std::find(vertices.begin(), vertices.end(), v) == vertices.end()) vertices.push_back(v);
}
