/*
 * Checks the math helpers by feeding literal inputs and comparing results, mostly through small
 * case tables. Exact comparison is used where a result must match bit for bit, and a tolerance
 * where the helper only approximates. The random tests share one global generator, so each exact
 * expectation first sets the seed and depends on the draws made since. The fatal paths of WrapInt
 * run in child processes, which keeps the exit and the installed hook out of the other tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/MathUtils.h"
#include "platform/Fatal.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(MathUtils, ApproachAndRanges) {
  // The third and fourth arguments multiply into the share of the gap to close: from 0 to 10 with
  // 0.1 and 2 the step is 10 * 0.1 * 2 = 2.
  EXPECT_FLOAT_EQ(Approach(0, 10, 1, 1), 10);
  EXPECT_FLOAT_EQ(Approach(0, 10, 0.1f, 1), 1);
  EXPECT_FLOAT_EQ(Approach(0, 10, 0.1f, 2), 2);
  // A plain step would only reach 9.999955, so the exact 10 shows that a value very near its
  // target snaps onto it.
  EXPECT_FLOAT_EQ(Approach(9.99995f, 10, 0.1f, 1), 10);

  EXPECT_FLOAT_EQ(MapRangeSnapped(0.5f, 0, 1, 0, 10), 5);
  EXPECT_FLOAT_EQ(MapRangeSnapped(-1, 0, 1, 3, 10), 3);
  EXPECT_FLOAT_EQ(MapRangeSnapped(2, 0, 1, 3, 10), 10);
  // The result carries four decimals: 0.33333334 comes back as 0.3333, a gap far wider than this
  // comparison forgives.
  EXPECT_FLOAT_EQ(MapRangeSnapped(1.0f / 3, 0, 1, 0, 1), 0.3333f);

  // The environment-sound distance factor.
  auto factor = [](float x) { return MapRange3Snapped(x, 0, 0.66f, 1, 1, 1, 0); };
  EXPECT_FLOAT_EQ(factor(-1), 1);
  EXPECT_FLOAT_EQ(factor(0.3f), 1);
  EXPECT_FLOAT_EQ(factor(0.66f), 1);
  // 0.83 lies halfway between 0.66 and 1 (0.17 of 0.34), so the output is halfway from 1 down to
  // 0.
  EXPECT_FLOAT_EQ(factor(0.83f), 0.5f);
  EXPECT_FLOAT_EQ(factor(2), 0);
  EXPECT_FLOAT_EQ(MapRange3Snapped(0.5f, 0, 1, 2, 0, 10, 0), 5);
  EXPECT_FLOAT_EQ(MapRange3Snapped(1.5f, 0, 1, 2, 0, 10, 0), 5);

  EXPECT_FLOAT_EQ(Clamp01(-0.5f), 0);
  EXPECT_FLOAT_EQ(Clamp01(1.5f), 1);
  EXPECT_FLOAT_EQ(Clamp01(0.25f), 0.25f);
  // The first argument is the bound and the second the value tested against it; equality passes.
  EXPECT_TRUE(AtLeast(1, 1));
  EXPECT_TRUE(AtLeast(1, 2));
  EXPECT_FALSE(AtLeast(2, 1));
  // Zero counts as negative, so a caller can multiply by the result without ever getting 0.
  EXPECT_EQ(SignNonZero(0), -1);
  EXPECT_EQ(SignNonZero(-3), -1);
  EXPECT_EQ(SignNonZero(1), 1);
}

TEST(MathUtils, WrapInt) {
  struct Case {
    int v, lo, hi, out;
  };
  // Both bounds belong to the range, so one step is hi - lo + 1: 5 in 0..3 becomes 5 - 4 = 1, and
  // -7 in -2..2 becomes -7 + 5 = -2. 395 and -396 need 98 and 99 steps, just under the limit of
  // the death test below.
  const Case cases[] = {{5, 0, 3, 1},    {-1, 0, 3, 3},  {10, 0, 0, 0},  {2, 0, 3, 2},
                        {-7, -2, 2, -2}, {395, 0, 3, 3}, {-396, 0, 3, 0}};
  for (const auto& c : cases) EXPECT_EQ(WrapInt(c.v, c.lo, c.hi), c.out) << c.v;
}

TEST(MathUtilsDeathTest, WrapIntFarOutsideIsFatal) {
  // The hook is set inside each EXPECT_EXIT statement, so it runs in the child, and it writes to
  // stderr because that is the stream the pattern is matched against.
  auto toStderr = [] { SetFatalHook([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); }); };
  // The message shows the value after 100 steps: 1000 - 100 * 4 = 600.
  EXPECT_EXIT((toStderr(), WrapInt(1000, 0, 3)), testing::ExitedWithCode(255), "^BAD WRAP : 600 with min max 0, 3\n$");
  EXPECT_EXIT((toStderr(), WrapInt(-1000, 0, 3)), testing::ExitedWithCode(255),
              "^BAD WRAP : -600 with min max 0, 3\n$");
  // A one-value range at the lowest int steps by 1, so 100 steps leave 2147483547. The bound is
  // spelled as a subtraction because 2147483648 itself does not fit an int.
  EXPECT_EXIT((toStderr(), WrapInt(2147483647, -2147483647 - 1, -2147483647 - 1)), testing::ExitedWithCode(255),
              "^BAD WRAP : 2147483547 with min max -2147483648, -2147483648\n$");
  EXPECT_EXIT((toStderr(), WrapInt(5, 3, 0)), testing::ExitedWithCode(255), "BAD WRAP");  // empty range
}

TEST(MathUtils, WrapFloat) {
  EXPECT_FLOAT_EQ(WrapFloat(5, 0, 3), 2);
  EXPECT_FLOAT_EQ(WrapFloat(-1, 0, 3), 2);
  EXPECT_FLOAT_EQ(WrapFloat(2, 0, 3), 2);
  // Equal bounds leave no width to step by, so the input comes back unchanged.
  EXPECT_FLOAT_EQ(WrapFloat(7, 3, 3), 7);
  // Unlike WrapInt, the step is hi - lo and the upper bound is outside the range: 5 - 2 = 3 still
  // wraps on to 1.
  EXPECT_FLOAT_EQ(WrapFloat(5, 1, 3), 1);
}

TEST(MathUtils, WrapAngleStepsByWholeTurns) {
  // Bit-exact with stepping one float turn at a time.
  EXPECT_EQ(WrapAngle(7.0f), 7.0f - kTwoPi);
  EXPECT_EQ(WrapAngle(-7.0f), -7.0f + kTwoPi);
  // Each subtraction rounds, so taking off three turns at once could differ in the last bits; the
  // exact comparison pins the stepwise result.
  EXPECT_EQ(WrapAngle(20.0f), ((20.0f - kTwoPi) - kTwoPi) - kTwoPi);
  EXPECT_EQ(WrapAngle(1.0f), 1.0f);
  // Both ends of the range stay as they are, so pi and -pi are not folded into one value.
  EXPECT_EQ(WrapAngle(kPi), kPi);
  EXPECT_EQ(WrapAngle(-kPi), -kPi);
  float a = 500.0f, stepped = a;
  while (stepped > kPi) stepped -= kTwoPi;
  EXPECT_EQ(WrapAngle(a), stepped);
}

TEST(MathUtils, AngleHelpersEndOnAnyInput) {
  for (float bad : {kInf, -kInf, kNaN}) {
    EXPECT_TRUE(std::isnan(WrapAngle(bad))) << bad;
    EXPECT_TRUE(std::isnan(FastSin(bad))) << bad;
    EXPECT_TRUE(std::isnan(FastCos(bad))) << bad;
    EXPECT_TRUE(std::isnan(AngleDifference(bad, 0))) << bad;
    EXPECT_TRUE(std::isnan(AngleDifference(0, bad))) << bad;
  }
  // At 1e30 neighbouring floats lie so far apart that taking off one turn changes nothing, and a
  // plain stepping loop would never end. For 3e38 the difference of the two angles overflows to
  // infinity, yet the result must still lie within half a turn; a NaN would fail these comparisons
  // too.
  for (float huge : {1e30f, -1e30f, 3e38f, 1e8f, -123456789.0f}) {
    float w = WrapAngle(huge);
    EXPECT_GE(w, -kPi) << huge;
    EXPECT_LE(w, kPi) << huge;
    EXPECT_LE(std::fabs(FastSin(huge)), 1.0001f) << huge;
    float d = AngleDifference(huge, -huge);
    EXPECT_GE(d, -180.0f) << huge;
    EXPECT_LE(d, 180.0f) << huge;
  }
}

TEST(MathUtils, AngleDifference) {
  struct Case {
    float a, b, out;
  };
  // Degrees, first minus second, brought into the range above -180 up to 180: 10 - 350 = -340
  // becomes 20, and 0 - 180 = -180 becomes 180.
  const Case cases[] = {{10, 350, 20},  {350, 10, -20}, {0, 180, 180},   {-720, 0, 0},
                        {90, -90, 180}, {45, 30, 15},   {-170, 170, 20}, {1000, 0, -80}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(AngleDifference(c.a, c.b), c.out) << c.a << " " << c.b;
}

TEST(MathUtils, FastSinAndCos) {
  EXPECT_NEAR(FastSin(kPi / 2), 1.0f, 1e-6f);
  EXPECT_NEAR(FastSin(-kPi / 2), -1.0f, 1e-6f);
  EXPECT_EQ(FastSin(7.0f), FastSin(7.0f - kTwoPi));
  EXPECT_EQ(FastSin(0.0f), 0.0f);
  EXPECT_NEAR(FastSin(kPi), 0.0f, 1e-6f);
  EXPECT_NEAR(FastCos(0.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(FastCos(kPi), -1.0f, 1e-5f);
  // A parabola that is 0 at 0 and pi and 1 at pi / 2 gives 0.5556 at pi / 6, hence the wide
  // tolerance.
  EXPECT_NEAR(FastSin(kPi / 6), 0.5f, 0.06f);  // a parabola, not a true sine
}

TEST(MathUtils, FastDistanceXY) {
  // 5351 / 1024 is about 5.226 where the true distance is 5; signs and the order of the arguments
  // make no difference.
  EXPECT_FLOAT_EQ(FastDistanceXY(3, 4), 5351.0f / 1024.0f);
  EXPECT_FLOAT_EQ(FastDistanceXY(-4, -3), 5351.0f / 1024.0f);
  EXPECT_FLOAT_EQ(FastDistanceXY(0, 0), 0);
}

TEST(MathUtils, BitValue) {
  struct Case {
    int n, out;
  };
  // 1 << 30 is the largest power of two an int holds, so larger n give the largest int instead,
  // and negative n give 0.
  const Case cases[] = {{0, 1},        {3, 8},  {16, 65536}, {17, 131072},     {20, 1048576},
                        {30, 1 << 30}, {-1, 0}, {-30, 0},    {31, 2147483647}, {100, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(BitValue(c.n), c.out) << c.n;
}

TEST(MathUtils, RandomIntDrawsFromTheSharedGenerator) {
  GameRandom::SetSeed(99);
  // The upper bound is excluded, so 0..1 can only give 0.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(RandomInt(0, 1), 0);
  EXPECT_EQ(RandomInt(5, 5), 5);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = RandomInt(0, 10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 10u);

  // One draw per call, in the generator's order.
  GameRandom::SetSeed(1234);
  float r = GameRandom::Next();
  GameRandom::SetSeed(1234);
  EXPECT_EQ(RandomInt(0, 1000), static_cast<int>(r * 1000));
  // The seed has moved by exactly one generator step (modulo 2^32), which proves that a single
  // draw was made.
  EXPECT_EQ(GameRandom::Seed(), 1234u * 1664525u + 1013904223u);

  // Negative ranges: one is taken off before truncating, so exactly low
  // (a draw of 0) lands on low - 1 and gives min(high, -1).
  GameRandom::SetSeed(634785765);  // the next seed is 0
  EXPECT_EQ(RandomInt(-5, 5), -1);
  GameRandom::SetSeed(634785765);
  // Here min(-3, -1) is -3, so this fallback returns the otherwise excluded upper bound.
  EXPECT_EQ(RandomInt(-5, -3), -3);
  for (int i = 0; i < 500; ++i) {
    int v = RandomInt(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 4);
  }
}

TEST(MathUtils, Arrays) {
  std::vector<int> target{9, 9, 9, 9};
  EXPECT_EQ(&CopyIntArray(target, {1, 2}), &target);
  // The target takes the source's length as well as its values: four elements shrink to two.
  EXPECT_EQ(target, (std::vector<int>{1, 2}));
  std::vector<float> scaled{7};
  ScaleFloatArray(scaled, {1, -2, 0.5f}, 2);
  EXPECT_EQ(scaled, (std::vector<float>{2, -4, 1}));
  // Source and target are the same vector, so emptying the target before reading would lose the
  // input.
  ScaleFloatArray(scaled, scaled, 0.5f);  // in place
  EXPECT_EQ(scaled, (std::vector<float>{1, -2, 0.5f}));
}
