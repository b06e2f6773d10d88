#pragma once
#include <vector>

#include "geometry/Vector2.h"
#include "platform/data/JsonFwd.h"

class VoronoiEdge;
class VoronoiVertex;
class FloorIsland;

// A cell of a room's terrain: the Voronoi region around one site, with its
// drawing flags, its neighbours sorted by direction and the surface flags
// that stamp conditions test. Positions are world units, y down.
class VoronoiPolygon {
 public:
  Vector2 site;                             // the point the cell was made around
  std::vector<VoronoiPolygon*> neighbours;  // cells sharing a Delaunay triangle, each once
  std::vector<VoronoiEdge*> edges;          // each edge once, in the order added
  std::vector<VoronoiVertex*> vertices;     // the edges' end vertices, each once; outline order once sorted
  float perimeter = 0.0f;                   // sum of the lengths of the edges made for this cell
  bool border = false;                      // lies on the room's outline

  bool fill = false;              // solid rock
  bool back = false;              // backdrop: drawn behind, not solid
  bool fore = false;              // drawn in front
  bool nextFill = false;          // what smoothing computed for fill; kept between passes
  bool nextBack = false;          // the same for back
  FloorIsland* island = nullptr;  // the floor island holding the cell, if any

  // The site becomes (x, y); answers the cell.
  VoronoiPolygon* Init(float x, float y);
  // Appends the cell unless it is already a neighbour.
  void AddNeighbour(VoronoiPolygon* cell);
  // Adds the edge unless it is already here, and its end vertices unless
  // they are already here (both by identity).
  void AddEdge(VoronoiEdge* edge);

  // Orders the vertices by their direction from the site, starting straight
  // below and running clockwise on screen; vertices in the same direction
  // collapse to the later one.
  void SortVertices();
  // Rebuilds this cell's direction lists and adds itself to the opposite list
  // of each neighbour. Run over every cell in order, each pair ends up in the
  // matching lists of both cells, the earlier cell holding the other twice.
  void ClassifyNeighbours();
  // Neighbours by direction, as ClassifyNeighbours left them; a neighbour can be listed twice.
  const std::vector<VoronoiPolygon*>& Below() const { return below_; }
  const std::vector<VoronoiPolygon*>& Above() const { return above_; }
  const std::vector<VoronoiPolygon*>& Right() const { return right_; }
  const std::vector<VoronoiPolygon*>& Left() const { return left_; }
  // The surface flags from the fills of the cells above and below.
  void ComputeSurfaceFlags();
  // Rock under open water, or open water on rock.
  bool IsFloor() const { return floor_; }
  // Rock over open water, or open water under rock.
  bool IsCeiling() const { return ceiling_; }
  // Open, with both floor and ceiling.
  bool IsGap() const { return gap_; }
  // Inside or on the outline; a cell of fewer than three vertices holds nothing.
  bool ContainsPoint(const Vector2& point) const;
  // Copies of the vertex positions in vertex order.
  std::vector<Vector2> GetVertices() const;

  // The cell object of a room file: site rounded to whole units, four flags.
  Json::Value ToJson() const;
  // Site and flags from a cell object; what is missing reads as 0 / false.
  void LoadFromJson(const Json::Value& object);

 private:
  std::vector<VoronoiPolygon*> processed_;  // neighbours already classified (may repeat)
  std::vector<VoronoiPolygon*> below_;
  std::vector<VoronoiPolygon*> above_;
  std::vector<VoronoiPolygon*> right_;
  std::vector<VoronoiPolygon*> left_;
  bool floor_ = false;
  bool ceiling_ = false;
  bool gap_ = false;
};

// Direction of `to` seen from `from` in degrees, from -180 to 180: straight
// above 0, right 90, left -90, straight below +-180 (y grows downward).
double DirectionAngle(const Vector2& from, const Vector2& to);

// Where a neighbour lies: -45..45 degrees above, 135..180 and -180..-135
// below (both boundaries included), left and right strictly between.
enum class CellDirection { Below, Left, Above, Right };
CellDirection ClassifyDirection(const Vector2& from, const Vector2& to);
