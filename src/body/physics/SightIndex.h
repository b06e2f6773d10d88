#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The leaves of a world's broad-phase tree sorted into square cells, for the
// eyes' box queries. In a crowd each eye's walk down the tree visits three
// times the nodes it does alone, most of them out of the cache since the
// step before; the cells are made once per change of the tree (once a step)
// for all the eyes, when enough eyes look to pay for them.
class SightIndex {
 public:
  // The tree's counts of leaves inserted and of nodes in use: while both
  // stand, no leaf has come, gone or changed its box (Box2D shows neither).
  struct TreeCounts {
    int32 insertions = 0;
    int32 nodes = 0;
    bool operator==(const TreeCounts&) const = default;
  };
  static TreeCounts CountsOf(const b2World& world);

  // Hands visit(fixture) each leaf whose fat box overlaps box, stopping when
  // it returns false: the leaves the tree's own query gives, in another
  // order. False when the index does not answer (too few looks to pay for
  // the cells, a box or leaf that is no number or spans too many cells);
  // the caller walks the tree then.
  template <typename Visit>
  bool Query(const b2World& world, const b2AABB& box, Visit&& visit);

  // Drops the cells; the next query finds the tree anew.
  void Forget();

  static constexpr float kCellSize = 64.0f;
  // A leaf over more cells than this is tried by every query instead.
  static constexpr int kMaxLeafCells = 16;
  // A box over more cells than this is left to the tree.
  static constexpr int kMaxQueryCells = 64;
  // The cells are made once the looks since the tree last changed, with
  // those of the change before, times this reach the number of leaves.
  static constexpr int kLeavesPerLook = 8;
  // Below this many leaves the tree is shallow and its walk stays in the
  // cache: the tree answers.
  static constexpr int kMinLeaves = 64;

 private:
  struct CellRange {
    int32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  };
  struct Leaf {
    b2AABB box;
    b2Fixture* fixture;
  };
  // Counts the look and makes the cells when due; the box's cells, or false.
  bool Prepare(const b2World& world, const b2AABB& box, CellRange& cells);
  bool Build(const b2World& world);
  static bool CellsOf(const b2AABB& box, CellRange& cells);
  uint32_t BucketOf(int32 x, int32 y) const {
    return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) & bucketMask_;
  }

  const b2World* world_ = nullptr;
  TreeCounts counts_;
  int looks_ = 0;        // queries since the tree last changed
  int looksBefore_ = 0;  // those of the change before
  bool built_ = false;   // the cells are of world_ at counts_
  bool failed_ = false;  // a leaf no cell holds: the tree answers until it changes
  std::vector<Leaf> leaves_;
  std::vector<CellRange> leafCells_;
  std::vector<uint32_t> wide_;         // leaves over too many cells
  std::vector<uint32_t> bucketStart_;  // entries_ of bucket b: [start[b], start[b + 1])
  std::vector<uint32_t> entries_;      // leaf indices, by bucket
  std::vector<uint32_t> stamps_;       // per leaf, the query that last saw it
  uint32_t bucketMask_ = 0;
  uint32_t stamp_ = 0;
};

template <typename Visit>
bool SightIndex::Query(const b2World& world, const b2AABB& box, Visit&& visit) {
  CellRange cells;
  if (!Prepare(world, box, cells)) return false;
  if (++stamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    stamp_ = 1;
  }
  for (int32 y = cells.y0; y <= cells.y1; ++y) {
    for (int32 x = cells.x0; x <= cells.x1; ++x) {
      const uint32_t bucket = BucketOf(x, y);
      for (uint32_t k = bucketStart_[bucket]; k < bucketStart_[bucket + 1]; ++k) {
        const uint32_t leaf = entries_[k];
        if (stamps_[leaf] == stamp_) continue;
        stamps_[leaf] = stamp_;
        if (b2TestOverlap(leaves_[leaf].box, box) && !visit(leaves_[leaf].fixture)) return true;
      }
    }
  }
  for (uint32_t leaf : wide_) {
    if (b2TestOverlap(leaves_[leaf].box, box) && !visit(leaves_[leaf].fixture)) return true;
  }
  return true;
}
