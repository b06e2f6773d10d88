/*
 * Compares cube coordinates as whole tiles: both orderings read the truncated components with z
 * first, then y, then x.
 */
#include "brain/HexCoord.h"

#include <tuple>

#include "platform/Numbers.h"

int HexCoord::Xi() const { return ToIntChecked(x); }
int HexCoord::Yi() const { return ToIntChecked(y); }
int HexCoord::Zi() const { return ToIntChecked(z); }

std::string HexCoord::ToString() const {
  return NumberText(x) + ", " + NumberText(y) + ", " + NumberText(z);
}

int64_t CompareHexCoords(const HexCoord& a, const HexCoord& b) {
  int64_t dz = int64_t(a.Zi()) - b.Zi();
  int64_t dy = int64_t(a.Yi()) - b.Yi();
  int64_t dx = int64_t(a.Xi()) - b.Xi();
  // Comparing (0, 1, -1) with (1, 0, -1) gives dz 0, dy 1 and dx -1, hence 999.
  return (dz * 1000 + dy) * 1000 + dx;
}

bool HexCoordLess::operator()(const HexCoord& a, const HexCoord& b) const {
  return std::make_tuple(a.Zi(), a.Yi(), a.Xi()) < std::make_tuple(b.Zi(), b.Yi(), b.Xi());
}
