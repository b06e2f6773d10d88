/*
 * Exercises the colour type through its public calls: packing to and from hex, clamped setters,
 * HSL conversion, random variation, easing and JSON. Most cases compare through Equals, whose
 * second argument decides whether alpha takes part. The random case draws from one generator
 * shared with other code, so it seeds that generator again before each sequence it wants to
 * predict.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "geometry/ZelColor.h"
#include "platform/Random.h"

namespace {

TEST(ZelColor, NewColourIsOpaqueWhite) {
  ZelColor c;
  EXPECT_TRUE(c.Equals(ZelColor(1, 1, 1, 1), true));
}

TEST(ZelColor, HexBothWaysTruncating) {
  ZelColor c = ZelColor::NewHex(0xFF8000);
  EXPECT_FLOAT_EQ(c.GetR(), 1);
  // 0x80 is 128, and 128 / 255 is about 0.50196.
  EXPECT_NEAR(c.GetG(), 0.502f, 0.001f);
  EXPECT_FLOAT_EQ(c.GetB(), 0);
  EXPECT_EQ(c.ToHex(), 0xFF8000);
  c.alpha = 0.3f;
  c.SetHex(0x000000);
  EXPECT_FLOAT_EQ(c.alpha, 0.3f);  // alpha unchanged
  ZelColor t(0.999f, 0, 0);
  // 0.999 * 255 is 254.7, so truncating gives 254 where rounding would give 255.
  EXPECT_EQ(t.ToHex() >> 16, 254);
  // Unclamped single channels never bleed into their neighbours.
  ZelColor wild;
  // A red of 2 must pack as 0xFF, not as 0xFE, the low byte of 510. Blue keeps the 1 of a new
  // colour.
  wild.SetR(2);
  wild.SetG(-1);
  EXPECT_EQ(wild.ToHex(), 0xFF00FF);
}

TEST(ZelColor, SettersClampChannelsButNotAlpha) {
  ZelColor c;
  c.alpha = 0.7f;
  // A negative alpha leaves the stored 0.7 alone, while the 3 passed below is stored unclamped.
  c.SetRgba(2, -1, 0.5f, -1);
  EXPECT_TRUE(c.Equals(ZelColor(1, 0, 0.5f, 0.7f), true));
  c.SetRgba(0, 0, 0, 3);
  EXPECT_FLOAT_EQ(c.alpha, 3);
  // A type local to this test shows that SetRgb needs nothing but x, y and z members.
  struct V {
    float x, y, z;
  };
  c.SetRgb(V{1.5f, 0.25f, -2});
  EXPECT_TRUE(c.Equals(ZelColor(1, 0.25f, 0), false));
  // Alpha is still 3 from the SetRgba call above, so only the comparison that includes alpha
  // fails.
  EXPECT_FALSE(c.Equals(ZelColor(1, 0.25f, 0, 1), true));
}

TEST(ZelColor, HslConversions) {
  Vector3 red = ZelColor(1, 0, 0).ToHsl();
  EXPECT_FLOAT_EQ(red.x, 0);
  EXPECT_FLOAT_EQ(red.y, 1);
  EXPECT_FLOAT_EQ(red.z, 0.5f);
  ZelColor fromHsl = ZelColor(0, 0, 0).SetHsl(0, 1, 0.5f);
  EXPECT_NEAR(fromHsl.GetR(), 1, 1e-6);
  EXPECT_NEAR(fromHsl.GetG(), 0, 1e-6);
  EXPECT_NEAR(fromHsl.GetB(), 0, 1e-6);
  Vector3 grey = ZelColor(0.5f, 0.5f, 0.5f).ToHsl();
  // Equal channels have no defined hue; ToHsl gives 0 for it.
  EXPECT_FLOAT_EQ(grey.x, 0);
  EXPECT_FLOAT_EQ(grey.y, 0);
  EXPECT_FLOAT_EQ(grey.z, 0.5f);

  ZelColor green(0, 1, 0);
  green.ShiftHsl(0.75f, 0, 0);  // 1/3 + 3/4 wraps to about 0.0833: orange
  EXPECT_NEAR(green.ToHsl().x, 0.0833f, 1e-3);
  EXPECT_NEAR(green.GetR(), 1, 1e-5);
  // A twelfth of a turn lies halfway from red to yellow, which puts green at 0.5.
  EXPECT_NEAR(green.GetG(), 0.5f, 1e-3);
  EXPECT_NEAR(green.GetB(), 0, 1e-5);
}

TEST(ZelColor, RandomVariationsDrawFromTheSharedGenerator) {
  GameRandom::SetSeed(99);
  ZelColor c(0.5f, 0.25f, 0.1f);
  c.RandomizeBrightness(0);
  EXPECT_TRUE(c.Equals(ZelColor(0.5f, 0.25f, 0.1f), false));

  // Seeding twice with the same number lets the test read the draw first and then have the colour
  // use the same one.
  GameRandom::SetSeed(7);
  const float u = GameRandom::Next();
  GameRandom::SetSeed(7);
  c.RandomizeBrightness(0.2f);
  // An amount of 0.2 gives a factor from 0.8 up to 1.2.
  const float f = 0.8f + 0.4f * u;
  EXPECT_FLOAT_EQ(c.GetR(), 0.5f * f);
  EXPECT_FLOAT_EQ(c.GetG(), 0.25f * f);

  GameRandom::SetSeed(11);
  const float u1 = GameRandom::Next(), u2 = GameRandom::Next(), u3 = GameRandom::Next();
  GameRandom::SetSeed(11);
  ZelColor d(0.5f, 0.5f, 0.5f);
  d.RandomizeChannels(0.5f);
  EXPECT_FLOAT_EQ(d.GetB(), 0.5f * (0.5f + u1));  // first draw scales blue
  EXPECT_FLOAT_EQ(d.GetG(), 0.5f * (0.5f + u2));
  EXPECT_FLOAT_EQ(d.GetR(), 0.5f * (0.5f + u3));
}

TEST(ZelColor, ApproachSnapsOrEases) {
  ZelColor c(0, 0, 0, 0.5f);
  // An amount of 1 lands on the target at once, although the last argument is tiny; alpha takes no
  // part.
  c.Approach(ZelColor(1, 1, 1), 1, 0.001f);
  EXPECT_TRUE(c.Equals(ZelColor(1, 1, 1, 0.5f), true));
  ZelColor d(0, 0, 0);
  d.Approach(ZelColor(1, 0.5f, 0), 0.5f, 0.1f);
  // The step is 0.5 * 0.1 = 0.05 of the distance, so green moves 0.5 * 0.05 = 0.025.
  EXPECT_FLOAT_EQ(d.GetR(), 0.05f);
  EXPECT_FLOAT_EQ(d.GetG(), 0.025f);
}

TEST(ZelColor, JsonRoundsToThreeDecimals) {
  ZelColor c(0.1236f, 0.3333333f, 0.0004f);
  // Alpha is written only when it differs from 1.
  EXPECT_EQ(c.ToJson().dump(), R"({"r":0.124,"g":0.333,"b":0.0})");
  c.alpha = 0.5f;
  EXPECT_EQ(c.ToJson().dump(), R"({"r":0.124,"g":0.333,"b":0.0,"a":0.5})");
  // Rounding -0.0004 yields negative zero, which would print as -0.0 unless it is turned into
  // plain zero.
  EXPECT_EQ(ZelColor(-0.0004f, 0, 0).ToJson().dump(), R"({"r":0.0,"g":0.0,"b":0.0})");
}

TEST(ZelColor, JsonReadsWithDefaults) {
  std::vector<std::string> lines;
  auto print = [&](const std::string& m) { lines.push_back(m); };
  auto j = nlohmann::ordered_json::parse(R"({"r":1.5,"g":0.25,"a":2})");
  ZelColor c = ZelColor::FromJson(&j, print);
  EXPECT_TRUE(c.Equals(ZelColor(1, 0.25f, 0, 2), true));
  auto empty = nlohmann::ordered_json::parse("{}");
  // An empty object reads as opaque black, whereas null JSON or a null pointer below gives the
  // white default and one error line each.
  EXPECT_TRUE(ZelColor::FromJson(&empty, print).Equals(ZelColor(0, 0, 0, 1), true));
  EXPECT_TRUE(lines.empty());
  auto null = nlohmann::ordered_json();
  EXPECT_TRUE(ZelColor::FromJson(&null, print).Equals(ZelColor(), true));
  EXPECT_TRUE(ZelColor::FromJson(nullptr, print).Equals(ZelColor(), true));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: tried to load from null color json!");
}

}  // namespace
