/*
 * Fills one voltage history and a std::vector with the same floats, frame by frame, and compares
 * them through size, iterators and indexing. The history object is cleared and reused between
 * frames, so what one frame leaves behind must not show in the next. A second object checks that
 * assignment from a list, from a vector and through assign replaces the earlier contents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "brain/SubstepVoltages.h"

namespace {

void ExpectSame(const SubstepVoltages& history, const std::vector<float>& expected, int round) {
  // A size mismatch returns from this helper before the indexing loop, but the calling test
  // carries on.
  ASSERT_EQ(history.size(), expected.size()) << round;
  EXPECT_EQ(std::vector<float>(history.begin(), history.end()), expected) << round;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(history[i], expected[i]) << round << " " << i;
}

}  // namespace

// Frames of different lengths, as a game gives them: the inline values move
// to the heap intact when a frame outgrows them, and the heap is kept.
TEST(SubstepVoltagesTest, KeepsEveryFramesValuesInsideAndOnTheHeapAlike) {
  SubstepVoltages history;
  std::vector<float> expected;
  const int frameLengths[] = {3, 0, 4, 3, 6, 3, 30, 1, 3};
  float v = -70.0f;
  for (int round = 0; round < static_cast<int>(std::size(frameLengths)); ++round) {
    history.clear();
    expected.clear();
    EXPECT_TRUE(history.empty());
    for (int i = 0; i < frameLengths[round]; ++i) {
      history.push_back(v);
      expected.push_back(v);
      // Rises across rounds too, so a stale value from an earlier frame differs from the expected
      // one.
      v += 1.5f;
    }
    ExpectSame(history, expected, round);
  }
  const size_t kept = history.capacity();
  EXPECT_GE(kept, 30u);
  history.clear();
  for (int i = 0; i < 6; ++i) history.push_back(1.0f);
  EXPECT_EQ(history.capacity(), kept);

  SubstepVoltages assigned;
  assigned = {1.0f, 2.0f};
  ExpectSame(assigned, {1.0f, 2.0f}, 100);
  assigned = std::vector<float>(9, -3.0f);
  ExpectSame(assigned, std::vector<float>(9, -3.0f), 101);
  assigned.assign(2, 5.0f);
  ExpectSame(assigned, {5.0f, 5.0f}, 102);
}
