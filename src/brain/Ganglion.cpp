/*
 * Builds a hexagonal grid in cube coordinates, finds its tiles by coordinate, drawing position or
 * angle, and decides where biobits may go and how a path runs between two tiles. BuildTiles has to
 * fill the grid first; tiles_ owns the tiles, while tileMap_ and ports_ only point at them.
 * Lookups by angle or position become rounded coordinates and end in GetTileAt, which gives null
 * off the grid. Placement searches ask CanPlaceBiobit, which relies on CanShareTile.
 */
#include "brain/Ganglion.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

#include "app/Log.h"
#include "app/PriorityList.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Vector3Map.h"
#include "geometry/Angles.h"

namespace {

const float kSqrt3 = 1.7320508f;

// Two biobits without a bundle both give null and so count as bundled together, which spares them
// the index and script checks in CanShareTile.
bool SameBundle(const Biobit* a, const Biobit* b) { return a->GetBundle() == b->GetBundle(); }

}  // namespace

Ganglion::Ganglion() = default;

Ganglion* Ganglion::Init(Brain* owner, int ganglionId) {
  brain = owner;
  id = ganglionId;
  BuildTiles();
  return this;
}

HexTile* Ganglion::MakeTile(int x, int y, int z) {
  tiles_.push_back(std::make_unique<HexTile>());
  HexTile* tile = tiles_.back()->Init(x, y, z, this);
  tileMap_[TileKey(x, y, z)] = tile;
  return tile;
}

void Ganglion::BuildTiles() {
  // Clearing tiles_ destroys the tiles, so the containers that point at them must be emptied too,
  // and a HexTile pointer kept from before a rebuild is dead.
  tiles_.clear();
  tileMap_.clear();
  ports_.clear();
  for (int x = -6; x <= 6; ++x) {
    for (int y = -6; y <= 6; ++y) {
      for (int z = -6; z <= 6; ++z) {
        if (x + y + z == 0) MakeTile(x, y, z);
      }
    }
  }
  for (int i = 0; i < 6; ++i) {
    CubeInts d = TruncateCube(HexTile::Direction(i));
    ports_.push_back(MakeTile(7 * d.x, 7 * d.y, 7 * d.z));
  }
}

bool Ganglion::IsInside(int x, int y, int z) {
  bool interior = x >= -6 && x <= 6 && y >= -6 && y <= 6 && z >= -6 && z <= 6;
  return interior || HexTile::IsPort(x, y, z);
}

HexTile* Ganglion::GetTile(const Vector3& coordinate) const {
  CubeInts c = TruncateCube(coordinate);
  return GetTileAt(c.x, c.y, c.z);
}

HexTile* Ganglion::GetTileAt(int x, int y, int z) const {
  // The sum is taken in 64 bits because large components could overflow an int. The range test
  // precedes TileKey for the same reason, and within -7..7 keys cannot collide.
  if (int64_t(x) + y + z != 0 || !IsInside(x, y, z)) return nullptr;
  auto it = tileMap_.find(TileKey(x, y, z));
  return it == tileMap_.end() ? nullptr : it->second;
}

int Ganglion::HexDistance(const Vector3& a, const Vector3& b) {
  CubeInts ia = TruncateCube(a);
  CubeInts ib = TruncateCube(b);
  // On the plane the positive and negative differences cancel, so half the absolute sum is the
  // step count: (0, 0, 0) to (2, -1, -1) gives 4 / 2 = 2.
  int64_t sum = std::llabs(int64_t(ia.x) - ib.x) + std::llabs(int64_t(ia.y) - ib.y) + std::llabs(int64_t(ia.z) - ib.z);
  return static_cast<int>(sum / 2);
}

Vector2 Ganglion::CubeToPosition(const Vector3& c) {
  return {c.x * hexRowStep, (c.x * 0.5f + c.z) * hexRadius * kSqrt3};
}

Vector3 Ganglion::CubeRound(const Vector3& c) {
  float rx = std::floor(c.x + 0.5f);
  float ry = std::floor(c.y + 0.5f);
  float rz = std::floor(c.z + 0.5f);
  float dx = std::fabs(rx - c.x);
  float dy = std::fabs(ry - c.y);
  float dz = std::fabs(rz - c.z);
  // Rounding each part alone can break x + y + z = 0, so the part that moved furthest is rebuilt
  // from the other two. (0.4, 0.35, -0.75) rounds to (0, 0, -1); x moved most, so the result is
  // (1, 0, -1).
  if (dx > dy && dx > dz) {
    rx = -ry - rz;
  } else if (dy > dz) {
    ry = -rx - rz;
  } else {
    rz = -rx - ry;
  }
  // Adding 0 turns a negative zero into a plain one.
  return {rx + 0.0f, ry + 0.0f, rz + 0.0f};
}

HexTile* Ganglion::TileAtPosition(float px, float py) const {
  // Inverts CubeToPosition. The factor 2 / 57 is 1 / hexRowStep for a hexRadius of 19, so it has
  // to change along with that constant.
  float x = px * 2.0f / 57.0f;
  float z = (py * kSqrt3 / 3.0f - px / 3.0f) / hexRadius;
  float y = -x - z;
  return GetTile(CubeRound({x, y, z}));
}

HexTile* Ganglion::TileAtAngle(float angle) const {
  float a = (90.0f - angle) * kPi / 180.0f;
  float radius = 6.0f * hexRadius * 1.5f;
  return TileAtPosition(std::cos(a) * radius, std::sin(a) * radius);
}

float Ganglion::AngleTowards(const Vector2& point) { return std::atan2(point.x, point.y) * 180.0f / kPi; }

std::vector<HexTile*> Ganglion::GetNeighbours(const HexTile* tile) const {
  std::vector<HexTile*> result;
  if (tile) {
    for (int i = 0; i < 6; ++i) {
      if (HexTile* n = GetTile(tile->coordinate + HexTile::Direction(i))) result.push_back(n);
    }
  }
  if (result.empty()) Log("ERROR:  returning an empty neighborlist!");
  return result;
}

bool Ganglion::CanShareTile(const HexTile* tile, const Biobit* biobit, bool replaceGhost) {
  if (!tile || !biobit) return false;
  for (const Biobit* s : tile->biobits) {
    if (s == biobit) continue;
    if (s->IsSoma() != biobit->IsSoma()) return false;
    if (s->IsSoma()) {
      bool takesGhostsPlace = replaceGhost && s->GetCell() && s->GetCell()->ghost && !biobit->IsGhost();
      bool bundledWithIt = biobit->GetBundle() && biobit->GetBundle()->IndexOf(s) >= 0;
      if (!takesGhostsPlace && !bundledWithIt) return false;
    }
    if (!SameBundle(s, biobit)) {
      if (s->IndexInBundle() != biobit->IndexInBundle()) return false;
      if (s->ScriptHash() != biobit->ScriptHash()) return false;
    }
  }
  return true;
}

bool Ganglion::CanPlaceBiobit(const HexTile* tile, const Biobit* biobit, bool replaceGhost) const {
  if (!tile || !biobit) return false;
  if (!biobit->GetBundle()) return CanShareTile(tile, biobit, replaceGhost);
  // Other members pass on any tile, because the base checks the whole bundle, with members[i]
  // going to offsets[i] from its tile.
  if (!biobit->IsBundleBase()) return true;
  const Bundle& bundle = *biobit->GetBundle();
  for (size_t i = 0; i < bundle.members.size(); ++i) {
    HexTile* t = GetTile(tile->coordinate + bundle.offsets[i]);
    if (!t || !CanShareTile(t, bundle.members[i], replaceGhost)) return false;
  }
  return true;
}

HexTile* Ganglion::FindFreeTileNear(float angle, const Biobit* biobit) const {
  HexTile* start = TileAtAngle(angle);
  if (!start) return nullptr;
  std::deque<HexTile*> queue;
  std::unordered_set<const HexTile*> seen;  // queued now or taken before
  // Breadth-first from the neighbours, so nearer tiles are tried first. The start tile is not
  // marked as seen and gets its turn only after the ring around it.
  for (HexTile* n : GetNeighbours(start)) {
    queue.push_back(n);
    seen.insert(n);
  }
  while (!queue.empty()) {
    HexTile* tile = queue.front();
    queue.pop_front();
    if (CanPlaceBiobit(tile, biobit, false)) return tile;
    for (HexTile* n : GetNeighbours(tile)) {
      if (seen.insert(n).second) queue.push_back(n);
    }
  }
  return nullptr;
}

// Best-first search that ranks tiles by distance to the target and ignores the steps already
// taken, so the path found need not be the shortest.
std::vector<HexTile*> Ganglion::FindPath(HexTile* from, HexTile* to, int cellId) const {
  if (!Owns(from) || !Owns(to) || from == to) return {};
  bool targetOccupied = !to->IsEmpty();
  Biobit* source = from->IsEmpty() ? nullptr : from->biobits.front();
  Cell* sourceCell = source ? source->GetCell() : nullptr;

  // Lowest priority first, first in first out within a priority.
  PriorityList<HexTile*> frontier;
  frontier.Add(from, 0);
  Vector3Map<Vector3> predecessor;
  // The map also serves as the visited set; the start points to itself so that it is not queued
  // again.
  predecessor[from->coordinate] = from->coordinate;

  HexTile* current = nullptr;
  while (!frontier.IsEmpty()) {
    current = *frontier.PopLowest();
    if (current == to) break;
    for (HexTile* b : GetNeighbours(current)) {
      if (predecessor.count(b->coordinate)) continue;
      bool blocked = false;
      // An existing connection of this cell is not walked again.
      for (Biobit* h : current->biobits) {
        if (!h->GetCell() || h->GetCell()->id != cellId) continue;
        for (Biobit* on : b->biobits) {
          if (std::find(h->Neighbours().begin(), h->Neighbours().end(), on) != h->Neighbours().end()) blocked = true;
        }
      }
      if (b == to && targetOccupied) {
        for (Biobit* h : current->biobits) {
          // An occupied target cannot be entered from a tile holding a biobit with synapses if
          // that biobit is of another cell, already synapses onto the target's first biobit, or
          // lies beyond the start tile.
          if (h->Synapses().empty()) continue;
          if (h->GetCell() != sourceCell) {
            blocked = true;
          } else if (h->HasSynapseTo(to->biobits.front()) || current != from) {
            blocked = true;
          }
        }
      }
      if (b != to) {
        for (Biobit* on : b->biobits) {
          if (on->IsSoma()) blocked = true;
        }
      }
      // A soma never synapses directly onto the next tile.
      if (source && source->IsSoma() && targetOccupied && b == to && current == from) blocked = true;
      if (blocked) continue;
      // The extra 2 favours detours through empty tiles: an empty tile at distance 3 ranks before
      // an occupied one at distance 2, which scores 4.
      frontier.Add(b, HexDistance(b->coordinate, to->coordinate) + (b->IsEmpty() ? 0 : 2));
      predecessor[b->coordinate] = current->coordinate;
    }
  }
  if (current != to) return {};

  std::vector<HexTile*> path;
  HexTile* step = to;
  while (step) {
    path.push_back(step);
    if (step == from) break;
    step = GetTile(predecessor[step->coordinate]);
  }
  path.pop_back();  // from itself
  return path;
}

ZelColor Ganglion::GetColour() {
  if (colour_) return *colour_;
  ZelColor colour;
  colour.SetHex(ganglionBaseColor);
  Vector3 hsl = colour.ToHsl();
  float h = hsl.x, s = hsl.y, l = hsl.z;
  // The hue turns by 0.0675 per id and the lightness drops by 0.1 per eight ids, so id 10 shifts
  // them by 0.675 and 0.1. A hue of 1.2 wraps to 0.2.
  h += static_cast<float>(id) * 0.0675f;
  if (h < 0.0f || h > 1.0f) h -= std::floor(h);
  s = std::clamp(s, 0.0f, 1.0f);
  l = std::clamp(l - 0.1f * static_cast<float>(id / 8), 0.0f, 1.0f);
  colour.SetHsl(h, s, l);
  colour_ = colour;
  return colour;
}

void Ganglion::ResetTileHighlights() {
  for (auto& tile : tiles_) tile->ResetHighlight();
}
