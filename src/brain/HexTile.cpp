/*
 * Sets up the tiles of the hex grid, keeps their biobit lists and defines the grid's spacing and
 * directions.
 */
#include "brain/HexTile.h"

#include <algorithm>
#include <cmath>

#include "brain/Ganglion.h"

const float hexRadius = 19.0f;
const float hexRadiusInverse = 1.0f / 19.0f;
const float hexRowStep = 1.5f * hexRadius;
const float hexColumnStep = std::sqrt(3.0f) * hexRadius;
// Opposite directions lie three entries apart, such as 0 and 3; Ganglion's ports and neighbour
// lists follow this order.
const std::array<Vector3, 6> hexDirections = {Vector3(0, 1, -1), Vector3(1, 0, -1), Vector3(1, -1, 0),
                                              Vector3(0, -1, 1), Vector3(-1, 0, 1), Vector3(-1, 1, 0)};

namespace {
const int kHighlightColour = 0x5EBFD8;
}  // namespace

HexTile::HexTile() = default;

HexTile* HexTile::Init(int x, int y, int z, Ganglion* owner) {
  ganglion = owner;
  SetCoordinate(x, y, z);
  biobits.clear();
  biobits.reserve(3);
  return this;
}

void HexTile::SetCoordinate(int x, int y, int z) {
  coordinate = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void HexTile::AddBiobit(Biobit* biobit) { biobits.push_back(biobit); }

void HexTile::RemoveBiobit(const Biobit* biobit) {
  biobits.erase(std::remove(biobits.begin(), biobits.end(), biobit), biobits.end());
}

void HexTile::ResetHighlight() {
  highlighted = false;
  marked = false;
  colour.SetHex(kHighlightColour);
}

Vector2 HexTile::GetPosition() const { return Ganglion::CubeToPosition(coordinate); }

// Relies on x + y + z = 0: (7, 0, 0) passes as well, and GetTileAt's sum check turns it away.
bool HexTile::IsPort(int x, int y, int z) { return std::max({x, y, z}) == 7 && (x == 0 || y == 0 || z == 0); }

Vector3 HexTile::Direction(int i) {
  int r = i % 6;
  // The % operator keeps the sign, so -1 % 6 is -1 and would index outside the array.
  if (r < 0) r = 5;
  return hexDirections[static_cast<size_t>(r)];
}
