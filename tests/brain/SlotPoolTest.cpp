#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "brain/SlotPool.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

struct alignas(64) Wide {
  char bytes[200];
};

}  // namespace

TEST(SlotPoolTest, SlotsComeInOrderAlignedAndFreedOnesReturnLastFirst) {
  SlotPool pool(100, 64, 3);  // 128-byte slots, three to a chunk
  EXPECT_EQ(pool.SlotSize(), 128u);
  std::vector<void*> slots;
  for (int i = 0; i < 7; ++i) slots.push_back(pool.Allocate());
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(Address(slots[i]) % 64, 0u) << i;
    // Within a chunk each follows the one before.
    if (i % 3 != 0) {
      EXPECT_EQ(Address(slots[i]), Address(slots[i - 1]) + 128) << i;
    }
    for (size_t k = 0; k < i; ++k) EXPECT_NE(slots[i], slots[k]);
  }
  EXPECT_EQ(pool.InUse(), 7u);
  pool.Free(slots[1]);
  pool.Free(slots[5]);
  EXPECT_EQ(pool.InUse(), 5u);
  EXPECT_EQ(pool.Allocate(), slots[5]);
  EXPECT_EQ(pool.Allocate(), slots[1]);
  // The third chunk's two untouched slots, then a fourth chunk.
  void* next = pool.Allocate();
  EXPECT_EQ(Address(next), Address(slots[6]) + 128);
  EXPECT_EQ(pool.InUse(), 8u);
}

TEST(SlotPoolTest, ASharedObjectsBlockGoesBackToThePoolOnlyWithItsLastWeakOwner) {
  auto make = [] { return std::allocate_shared<Wide>(PoolAllocator<Wide>()); };
  auto first = make();
  const Wide* firstAt = first.get();
  EXPECT_EQ(Address(firstAt) % 64, 0u);
  std::weak_ptr<Wide> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());
  {
    // The block (counts and object) is still held by the weak owner.
    auto second = make();
    EXPECT_NE(second.get(), firstAt);
  }
  watch.reset();
  // Freed last, the first block is the next one handed out.
  auto third = make();
  EXPECT_EQ(third.get(), firstAt);
}
