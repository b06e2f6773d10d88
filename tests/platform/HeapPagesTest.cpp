#include "platform/HeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flags /proc/self/smaps gives the mapping that holds `address`.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long long low = 0;
    unsigned long long high = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &low, &high) == 2 && line.find(' ') > line.find('-')) {
      inside = at >= low && at < high;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

bool SanitizerHeap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Whether blocks made after the call lie in memory advised for large pages.
bool BlocksLieOnLargePages() {
  UseLargePagesForTheHeap();
  // A brain pool's chunk, and a block of Box2D's size for its small objects.
  std::vector<char> chunk(size_t{8} << 20);
  std::vector<char> block(size_t{16} << 10);
  return MappingFlags(chunk.data() + chunk.size() / 2).find(" hg ") != std::string::npos &&
         MappingFlags(block.data()).find(" hg ") != std::string::npos;
}

TEST(HeapPagesTest, BlocksMadeAfterwardsLieInMemoryAdvisedForLargePages) {
  if (SanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap is its own";
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no large pages here";
  // The game calls it first thing; here other tests have used the heap
  // before, and their freed blocks lie below the advised part. A fresh
  // process of this test alone makes the call before other work, as the
  // game does.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(BlocksLieOnLargePages() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
