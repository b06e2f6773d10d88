/*
 * Checks the small helpers for number text, conversion to int, rounding, random numbers, fatal
 * exit and wrapping arithmetic. Most tests run a helper on boundary values and compare exact
 * results. The random generator keeps its seed between calls, so its test sets the seed first. The
 * exit tests run Fatal in a child process, since it ends the process that calls it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Fatal.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

TEST(NumberText, FormsOfNumbers) {
  struct Case {
    double in;
    const char* out;
  };
  // Whole numbers get ".0", but the exponent form does not. 0.1f is widened to double before
  // printing, which brings out the digits of the nearest float.
  const Case cases[] = {
      {60.0f, "60.0"}, {0.5f, "0.5"}, {0.1f, "0.10000000149011612"}, {-3.0f, "-3.0"}, {1e20, "1e+20"}, {0.0, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.in), c.out) << c.in;
}

TEST(ToIntChecked, NanAndRangesSaturate) {
  EXPECT_EQ(ToIntChecked(std::nan("")), 0);
  EXPECT_EQ(ToIntChecked(1e300), 2147483647);
  // Written as a difference because 2147483648 does not fit an int, so its negation would not be
  // an int literal.
  EXPECT_EQ(ToIntChecked(-1e300), -2147483647 - 1);
  EXPECT_EQ(ToIntChecked(std::numeric_limits<double>::infinity()), 2147483647);
  EXPECT_EQ(ToIntChecked(-2.9), -2);
  EXPECT_EQ(ToIntChecked(2.9), 2);
}

TEST(Rounding, DecimalsHalfAwayFromZeroInSinglePrecision) {
  struct Case {
    int n;
    float x, out;
  };
  const Case cases[] = {
      {2, 1.235f, 1.24f}, {2, -1.235f, -1.24f},   {4, 0.66666f, 0.6667f}, {4, -0.00004f, 0.0f},
      {0, 2.5f, 3.0f},    {0, -2.5f, -3.0f},      {0, 2.4f, 2.0f},        {1, 0.0f, 0.0f},
      {3, 0.79f, 0.79f},  {3, -0.1235f, -0.124f}, {3, -0.0004f, 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SnapToDecimals(c.n, c.x), c.out) << c.n << " " << c.x;
  // EXPECT_FLOAT_EQ takes 0 and -0 as equal, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(SnapToDecimals(4, -0.00004f)));  // 0, not -0
  EXPECT_FALSE(std::signbit(SnapToDecimals(3, -0.0004f)));
}

TEST(Rounding, JsonDecimalIsTheShortestTextOfTheRoundedFloat) {
  // Compared exactly: the float nearest 0.1235, merely widened to double, would differ from the
  // double 0.1235.
  EXPECT_EQ(JsonDecimal(4, 0.12345f), 0.1235);
  EXPECT_EQ(JsonDecimal(4, -0.12345f), -0.1235);
  EXPECT_EQ(JsonDecimal(3, 0.1236f), 0.124);
  EXPECT_EQ(JsonDecimal(4, 2.0f), 2.0);
}

TEST(Rounding, WholeUnitsRoundHalfUpInDoublePrecision) {
  EXPECT_EQ(WholeUnits(2.5f), 3);
  // Half goes up, not away from zero: -2.5 + 0.5 is -2, where SnapToDecimals(0, -2.5f) gives -3.
  EXPECT_EQ(WholeUnits(-2.5f), -2);
  EXPECT_EQ(WholeUnits(-0.4f), 0);
  EXPECT_EQ(WholeUnits(0.49999997f), 0);       // a float sum would reach 1
  EXPECT_EQ(WholeUnits(8388609.0f), 8388609);  // and here the next even number
  EXPECT_EQ(WholeUnits(std::nanf("")), 0);
}

TEST(GameRandom, SequenceFollowsTheGenerator) {
  GameRandom::SetSeed(1234);
  float first = GameRandom::Next();
  // Unsigned arithmetic wraps modulo 2 to the 32, as the generator's state must.
  uint32_t expected = 1234u * 1664525u + 1013904223u;
  EXPECT_EQ(GameRandom::Seed(), expected);
  // The top 24 bits divided by 2 to the 24 fit a float exactly and stay below 1, which keeps Range
  // below its upper bound.
  EXPECT_FLOAT_EQ(first, static_cast<float>(expected >> 8) / 16777216.0f);
  for (int i = 0; i < 1000; ++i) {
    float v = GameRandom::Range(2.0f, 5.0f);
    EXPECT_GE(v, 2.0f);
    EXPECT_LT(v, 5.0f);
  }
}

TEST(FatalDeathTest, MessageAndExitCode) {
  // The empty pattern matches any error output, so only the exit code is tested: 255 with a
  // message, 0 without.
  EXPECT_EXIT(Fatal("BAD THING"), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(Fatal(""), testing::ExitedWithCode(0), "");
}

TEST(FatalDeathTest, TheEndWaitsOnNoLibraryTeardown) {
  // An exit handler that would hold the end (as a library's thread join
  // can on a loaded machine) never runs: its code would replace Fatal's.
  for (const char* message : {"", "BAD THING"}) {
    EXPECT_EXIT(
        {
          std::atexit([] { std::_Exit(7); });
          Fatal(message);
        },
        testing::ExitedWithCode(message[0] == '\0' ? 0 : 255), "");
  }
}

TEST(WrapArithmetic, WrapsAt32BitsWithoutOverflow) {
  const int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(WrapAdd32(kMax, 1), kMin);
  EXPECT_EQ(WrapSub32(kMin, 1), kMax);
  // Twice the maximum is 2 to the 32 minus 2, which wraps to -2. Plain signed overflow would be
  // undefined behaviour.
  EXPECT_EQ(WrapMul32(kMax, 2), -2);
  EXPECT_EQ(WrapMul32(kMin, -1), kMin);
  EXPECT_EQ(WrapMul32(-3, 7), -21);
  // A key of the form (z * 1000 + y) * 1000 + x that leaves the int range.
  int32_t key = WrapAdd32(WrapMul32(WrapAdd32(WrapMul32(5000, 1000), 7), 1000), 3);
  EXPECT_EQ(key, static_cast<int32_t>(static_cast<uint32_t>(5000007003LL & 0xFFFFFFFF)));
}
