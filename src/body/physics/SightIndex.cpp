#include "body/physics/SightIndex.h"

#include <cmath>

namespace {
// What the index reads of a broad-phase tree, which Box2D keeps private; a
// query of this type fills it in.
struct SightTreeView {
  const b2TreeNode* nodes = nullptr;
  int32 capacity = 0;
  int32 nodeCount = 0;
  int32 insertions = 0;
};

SightTreeView ViewOf(const b2World& world) {
  SightTreeView view;
  world.GetContactManager().m_broadPhase.Query(&view, b2AABB{});
  return view;
}

bool Finite(const b2AABB& box) {
  return std::isfinite(box.lowerBound.x) && std::isfinite(box.lowerBound.y) && std::isfinite(box.upperBound.x) &&
         std::isfinite(box.upperBound.y);
}
}  // namespace

template <>
inline void b2DynamicTree::Query<SightTreeView>(SightTreeView* view, const b2AABB&) const {
  view->nodes = m_nodes;
  view->capacity = m_nodeCapacity;
  view->nodeCount = m_nodeCount;
  view->insertions = m_insertionCount;
}

SightIndex::TreeCounts SightIndex::CountsOf(const b2World& world) {
  const SightTreeView view = ViewOf(world);
  return {view.insertions, view.nodeCount};
}

void SightIndex::Forget() {
  world_ = nullptr;
  looks_ = looksBefore_ = 0;
  built_ = failed_ = false;
}

bool SightIndex::CellsOf(const b2AABB& box, CellRange& cells) {
  // Cell numbers stay far inside an int32; a box beyond is left to the tree.
  constexpr float kLimit = static_cast<float>(1 << 28);
  constexpr float kInverse = 1.0f / kCellSize;
  const float x0 = box.lowerBound.x * kInverse;
  const float y0 = box.lowerBound.y * kInverse;
  const float x1 = box.upperBound.x * kInverse;
  const float y1 = box.upperBound.y * kInverse;
  // Written so that a number that is none fails too.
  if (!(x0 >= -kLimit && y0 >= -kLimit && x1 <= kLimit && y1 <= kLimit && x0 <= x1 && y0 <= y1)) return false;
  // Rounded down (a conversion rounds towards zero), without a library call.
  const auto down = [](float v) {
    const auto n = static_cast<int32>(v);
    return static_cast<float>(n) > v ? n - 1 : n;
  };
  cells = {down(x0), down(y0), down(x1), down(y1)};
  return true;
}

bool SightIndex::Build(const b2World& world) {
  const SightTreeView tree = ViewOf(world);
  leaves_.clear();
  leafCells_.clear();
  wide_.clear();
  size_t entryCount = 0;
  for (int32 i = 0; i < tree.capacity; ++i) {
    const b2TreeNode& node = tree.nodes[i];
    if (node.height != 0) continue;  // internal nodes are higher, free ones -1
    // The tree's walk prunes by its inner boxes: only for boxes that are
    // numbers does every leaf it reaches overlap the query box alone.
    if (!Finite(node.aabb)) return false;
    const auto index = static_cast<uint32_t>(leaves_.size());
    leaves_.push_back({node.aabb, static_cast<const b2FixtureProxy*>(node.userData)->fixture});
    CellRange cells;
    const bool placed = CellsOf(node.aabb, cells);
    if (!placed) {
      if (node.aabb.lowerBound.x > node.aabb.upperBound.x || node.aabb.lowerBound.y > node.aabb.upperBound.y) {
        return false;
      }
    }
    const int64_t count = placed ? int64_t{cells.x1 - cells.x0 + 1} * (cells.y1 - cells.y0 + 1) : 0;
    if (!placed || count > kMaxLeafCells) {
      wide_.push_back(index);
      cells = CellRange{};
    } else {
      entryCount += static_cast<size_t>(count);
    }
    leafCells_.push_back(cells);
  }
  uint32_t buckets = 16;
  while (buckets < entryCount) buckets <<= 1;
  bucketMask_ = buckets - 1;
  // Counts per bucket, summed up to and including each; the fill then counts
  // each bucket's start back down.
  bucketStart_.assign(buckets + 1, 0u);
  for (const CellRange& cells : leafCells_) {
    for (int32 y = cells.y0; y <= cells.y1; ++y) {
      for (int32 x = cells.x0; x <= cells.x1; ++x) ++bucketStart_[BucketOf(x, y)];
    }
  }
  for (uint32_t b = 1; b < buckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
  bucketStart_[buckets] = static_cast<uint32_t>(entryCount);
  entries_.resize(entryCount);
  for (size_t leaf = 0; leaf < leafCells_.size(); ++leaf) {
    const CellRange& cells = leafCells_[leaf];
    for (int32 y = cells.y0; y <= cells.y1; ++y) {
      for (int32 x = cells.x0; x <= cells.x1; ++x)
        entries_[--bucketStart_[BucketOf(x, y)]] = static_cast<uint32_t>(leaf);
    }
  }
  stamps_.assign(leaves_.size(), 0u);
  return true;
}

bool SightIndex::Prepare(const b2World& world, const b2AABB& box, CellRange& cells) {
  const TreeCounts counts = CountsOf(world);
  if (world_ != &world || !(counts == counts_)) {
    looksBefore_ = world_ == &world ? looks_ : 0;
    looks_ = 0;
    built_ = failed_ = false;
    world_ = &world;
    counts_ = counts;
  }
  if (looks_ < (1 << 28)) ++looks_;
  if (!built_) {
    if (failed_) return false;
    const int64_t leaves = (int64_t{counts.nodes} + 1) / 2;
    if (leaves < kMinLeaves || int64_t{looks_ + looksBefore_} * kLeavesPerLook < leaves) return false;
    if (!Build(world)) {
      failed_ = true;
      return false;
    }
    built_ = true;
  }
  return CellsOf(box, cells) && int64_t{cells.x1 - cells.x0 + 1} * (cells.y1 - cells.y0 + 1) <= kMaxQueryCells;
}
