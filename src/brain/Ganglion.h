#pragma once
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "brain/HexTile.h"
#include "geometry/Vector2.h"
#include "geometry/Vector3.h"
#include "geometry/ZelColor.h"

class Biobit;
class Brain;

// Colours of the nervous system's drawing, as 24-bit values.
inline constexpr int ganglionTintA = 0x1F2DF2;
inline constexpr int ganglionTintB = 0xCD980A;
inline constexpr int ganglionBaseColor = 0x5D7DA8;  // each ganglion's colour derives from it

// One hexagonal grid of the brain: 127 tiles within distance 6 of the centre
// and the 6 corner ports at distance 7 through which neurites pass.
class Ganglion {
 public:
  static constexpr int kInteriorTileCount = 127;
  static constexpr int kTileCount = 133;

  // Brain none, id 0, no tiles.
  Ganglion();
  // Sets brain and id and builds the tiles.
  Ganglion* Init(Brain* owner, int ganglionId);
  // Makes the 127 interior tiles (x, then y, then z from -6 to 6) and the 6 ports.
  void BuildTiles();

  // All three in -6..6, or one of the ports (the sum is not checked).
  static bool IsInside(int x, int y, int z);
  // The tile at the truncated coordinate; none off the plane or outside.
  HexTile* GetTile(const Vector3& coordinate) const;
  HexTile* GetTileAt(int x, int y, int z) const;
  // Cube distance of the truncated difference.
  static int HexDistance(const Vector3& a, const Vector3& b);
  // The brain-view position of a cube coordinate.
  static Vector2 CubeToPosition(const Vector3& coordinate);
  // The nearest whole cube coordinate.
  static Vector3 CubeRound(const Vector3& c);
  // The tile under a brain-view position, or none.
  HexTile* TileAtPosition(float px, float py) const;
  // The tile on the ring of radius 6 at an angle in degrees (0 along +y, 90 along +x).
  HexTile* TileAtAngle(float angle) const;
  // The angle, in TileAtAngle's sense (0 along +y, 90 along +x), of a point seen from the centre.
  static float AngleTowards(const Vector2& point);
  // The existing tiles next to a tile, in direction order.
  std::vector<HexTile*> GetNeighbours(const HexTile* tile) const;

  // Whether the biobit may join the biobits already on the tile.
  static bool CanShareTile(const HexTile* tile, const Biobit* biobit, bool replaceGhost);
  // Whether the biobit (with its whole bundle when it is the base) may go to the tile.
  bool CanPlaceBiobit(const HexTile* tile, const Biobit* biobit, bool replaceGhost) const;
  // The first tile around the angle's tile that accepts the biobit, or none.
  HexTile* FindFreeTileNear(float angle, const Biobit* biobit) const;
  // Tiles from `to` back to the tile after `from` for a neurite of the cell
  // cellId; an empty list means no path (a found path is never empty).
  std::vector<HexTile*> FindPath(HexTile* from, HexTile* to, int cellId) const;

  // The ganglion's colour, made from its id on first use and kept.
  ZelColor GetColour();
  // Resets every tile's highlight.
  void ResetTileHighlights();

  // Tiles in build order: 127 interior tiles, then the 6 ports.
  const std::vector<std::unique_ptr<HexTile>>& Tiles() const { return tiles_; }
  // The 6 ports in direction order.
  const std::vector<HexTile*>& Ports() const { return ports_; }
  // True when the tile is one of this ganglion's.
  bool Owns(const HexTile* tile) const { return tile && tile->ganglion == this; }

  // The tile-map key of a coordinate: x + 1000 y + 1000000 z.
  static int TileKey(int x, int y, int z) { return x + 1000 * y + 1000000 * z; }

  Brain* brain = nullptr;                 // the owning brain
  int id = 0;                             // its position in the brain's list
  float horizontalFactor = 2.0f / 57.0f;  // grid scale (1/19) * 2/3
  float verticalFactor = 0.57735026f;     // sqrt(3) / 3

 private:
  HexTile* MakeTile(int x, int y, int z);

  std::vector<std::unique_ptr<HexTile>> tiles_;
  std::unordered_map<int, HexTile*> tileMap_;
  std::vector<HexTile*> ports_;
  std::optional<ZelColor> colour_;
};
