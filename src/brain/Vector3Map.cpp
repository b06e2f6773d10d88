/*
 * Reads cube coordinates as whole numbers, so vectors that differ only in the fractions truncation
 * drops compare equal and share one map key.
 */
#include "brain/Vector3Map.h"

#include <tuple>

#include "platform/data/Numbers.h"

CubeInts TruncateCube(const Vector3& c) { return {ToIntChecked(c.x), ToIntChecked(c.y), ToIntChecked(c.z)}; }

int64_t CompareCubeCoordinates(const Vector3& a, const Vector3& b) {
  CubeInts ia = TruncateCube(a);
  CubeInts ib = TruncateCube(b);
  int64_t dz = int64_t(ia.z) - ib.z;
  int64_t dy = int64_t(ia.y) - ib.y;
  int64_t dx = int64_t(ia.x) - ib.x;
  // With dz 1, dy -2 and dx 1 this gives (1000 - 2) * 1000 + 1 = 998001.
  return (dz * 1000 + dy) * 1000 + dx;
}

bool CubeCoordinateLess::operator()(const Vector3& a, const Vector3& b) const {
  CubeInts ia = TruncateCube(a);
  CubeInts ib = TruncateCube(b);
  return std::tie(ia.z, ia.y, ia.x) < std::tie(ib.z, ib.y, ib.x);
}
