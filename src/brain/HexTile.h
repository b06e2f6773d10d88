#pragma once
#include <array>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/Vector3.h"
#include "geometry/ZelColor.h"

class Biobit;
class Ganglion;

// The hex grid of the brain view.
extern const float hexRadius;         // 19: size of a ganglion's hex tile
extern const float hexRadiusInverse;  // 1 / 19
extern const float hexRowStep;        // 1.5 x hexRadius: between tile rows
extern const float hexColumnStep;     // sqrt(3) x hexRadius: between tile columns
// Cube-coordinate steps to the six neighbours of a tile, direction i (mod 6).
extern const std::array<Vector3, 6> hexDirections;

// One tile of a ganglion's hex grid and the biobits placed on it.
class HexTile {
 public:
  HexTile();

  // Sets ganglion and coordinate, with an empty biobit list.
  HexTile* Init(int x, int y, int z, Ganglion* owner);
  // Replaces the coordinate.
  void SetCoordinate(int x, int y, int z);
  // Appends a biobit.
  void AddBiobit(Biobit* biobit);
  // Removes every occurrence of a biobit.
  void RemoveBiobit(const Biobit* biobit);
  // True when no biobit is on the tile.
  bool IsEmpty() const { return biobits.empty(); }
  // Both flags cleared, colour back to 0x5EBFD8.
  void ResetHighlight();
  // The tile's position in the brain view.
  Vector2 GetPosition() const;

  // True exactly for the six ports: the largest component is 7 and one is 0.
  static bool IsPort(int x, int y, int z);
  // Entry i mod 6 of hexDirections (a negative i gives entry 5).
  static Vector3 Direction(int i);

  std::vector<Biobit*> biobits;  // biobits on the tile, in placement order
  Ganglion* ganglion = nullptr;  // the ganglion it belongs to
  Vector3 coordinate;            // its cube coordinate
  bool highlighted = false;      // set by editor tools, read by the drawing
  bool marked = false;           // set by editor tools, read by the drawing
  ZelColor colour;               // highlight colour
};
