#pragma once
#include <cstdint>
#include <map>
#include <string>

// A cube coordinate of the hex grid (x + y + z = 0), kept as floats the way
// the rest of the game keeps 3D vectors; every grid operation reads it as
// integers by truncating each component toward zero.
// Stand-in until geometry's Vector3 lands: the brain will switch to it.
struct HexCoord {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Truncated integer components.
  int Xi() const;
  int Yi() const;
  int Zi() const;

  HexCoord operator+(const HexCoord& o) const { return {x + o.x, y + o.y, z + o.z}; }
  HexCoord operator-(const HexCoord& o) const { return {x - o.x, y - o.y, z - o.z}; }
  // Exact equality of all three float components.
  bool operator==(const HexCoord& o) const { return x == o.x && y == o.y && z == o.z; }

  // "x, y, z" with each component in the game's float text form.
  std::string ToString() const;
};

// A point of the brain view (units of 19 per hex size). Stand-in for Vector2.
struct ViewPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// ((za - zb) * 1000 + (ya - yb)) * 1000 + (xa - xb) over truncated components:
// 0 means the same tile.
int64_t CompareHexCoords(const HexCoord& a, const HexCoord& b);

// Orders keys by truncated (z, y, x); agrees with CompareHexCoords on the grid
// and stays a strict ordering for any coordinates.
struct HexCoordLess {
  bool operator()(const HexCoord& a, const HexCoord& b) const;
};

// The map keyed by cube coordinates that the path search uses.
template <class T>
using Vector3Map = std::map<HexCoord, T, HexCoordLess>;
