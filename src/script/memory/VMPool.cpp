#include "script/memory/VMPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Beyond this size a block is laid on huge pages where the system allows:
// a big heap of cells then costs few page faults.
constexpr size_t kHugeBlock = size_t{2} << 20;
constexpr size_t kMaxBlock = size_t{8} << 20;
}  // namespace

void* VMPool::TakeSlow() {
  blockBytes_ = blockBytes_ ? std::min(blockBytes_ * 2, kMaxBlock) : size_ * 256;
  if (blockBytes_ < sizeof(BlockHeader) + size_) blockBytes_ = sizeof(BlockHeader) + size_;
  char* block;
  if (blockBytes_ >= kHugeBlock) {
    blockBytes_ = (blockBytes_ + kHugeBlock - 1) & ~(kHugeBlock - 1);
    block = static_cast<char*>(std::aligned_alloc(kHugeBlock, blockBytes_));
    if (!block) throw std::bad_alloc();
#if defined(__linux__)
    madvise(block, blockBytes_, MADV_HUGEPAGE);
#endif
  } else {
    block = static_cast<char*>(::operator new(blockBytes_));
  }
  blocks_ = new (block) BlockHeader{blocks_};
  char* first = block + sizeof(BlockHeader);
  next_ = first + size_;
  end_ = first + ((blockBytes_ - sizeof(BlockHeader)) / size_) * size_;
  // What is not handed out yet is off limits.
  DENDRELL_POISON(next_, static_cast<size_t>(block + blockBytes_ - next_));
  return first;
}
