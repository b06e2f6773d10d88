#pragma once
#include <cstdint>
#include <map>

#include "geometry/Vector3.h"

// Cube coordinates of the hex grid are Vector3 values (x + y + z = 0); every
// grid operation reads them as whole numbers, each component truncated
// toward zero.
struct CubeInts {
  int x = 0;
  int y = 0;
  int z = 0;
};
CubeInts TruncateCube(const Vector3& c);

// ((za - zb) * 1000 + (ya - yb)) * 1000 + (xa - xb) over truncated components:
// 0 means the same tile.
int64_t CompareCubeCoordinates(const Vector3& a, const Vector3& b);

// Orders keys by truncated (z, y, x); agrees with CompareCubeCoordinates on
// the grid and stays a strict ordering for any coordinates.
struct CubeCoordinateLess {
  bool operator()(const Vector3& a, const Vector3& b) const;
};

// The map keyed by cube coordinates that the path search uses.
template <class T>
using Vector3Map = std::map<Vector3, T, CubeCoordinateLess>;
