#include "world/levels/TutorialPointer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/GuiTestKit.h"
#include "render/DrawLayer.h"

namespace {

class TutorialPointerTest : public guitest::GuiTest {};

TEST_F(TutorialPointerTest, HiddenUntilPointedAndKeepsItsOwnCopy) {
  TutorialPointer pointer;
  pointer.Draw(Layer("tooltips"));
  EXPECT_TRUE(rec.backend.Records().empty());
  pointer.PointAt(std::nullopt);
  EXPECT_FALSE(pointer.shown);

  Vector2 at{300, 200};
  pointer.PointAt(at);
  at.x = 10;
  EXPECT_TRUE(pointer.shown);
  EXPECT_EQ(pointer.position.x, 300);
  pointer.PointAt(std::nullopt);
  EXPECT_TRUE(pointer.shown);
  EXPECT_EQ(pointer.position.x, 300);
  pointer.Hide();
  pointer.Draw(Layer("tooltips"));
  EXPECT_TRUE(rec.backend.Records().empty());
}

TEST_F(TutorialPointerTest, ARingOfTwelveThickSegmentsThatBreathes) {
  TutorialPointer pointer;
  pointer.PointAt(Vector2{300, 200});
  for (float pulse : {0.0f, 0.5f, 1.0f}) {
    shared.State().pulses.pulseFastUnit = pulse;
    rec.backend.Forget();
    pointer.Draw(Layer("tooltips"));
    const auto quads = RecordsOf(DrawOp::Polygon);
    ASSERT_EQ(quads.size(), 12u);
    const float chord = (40 + 20 * pulse) * std::cos(3.14159265f / 12);
    for (const DrawRecord& q : quads) {
      EXPECT_NEAR(q.r, 0xE8 / 255.0f, 1e-3);
      EXPECT_NEAR(q.g, 0xAB / 255.0f, 1e-3);
      float x = 0, y = 0;
      for (const auto& v : q.vertices) x += v.x / q.vertices.size(), y += v.y / q.vertices.size();
      EXPECT_NEAR(std::hypot(x - 299.5f, y - 199.5f), chord, 0.05f) << pulse;
      // 12 wide: the quad's long sides lie 6 from the chord.
      EXPECT_NEAR(std::hypot(q.vertices[0].x - q.vertices[1].x, q.vertices[0].y - q.vertices[1].y), 12, 0.05f);
    }
  }
}

// A target at the window's edge (the brain button, Play) keeps the whole
// widest ring on the screen; one inside is ringed where it is.
TEST_F(TutorialPointerTest, TheRingIsMovedInsideTheWindow) {
  const Vector2 low{0, 0}, high{1024, 768};
  const struct {
    Vector2 target, centre;
  } cases[] = {
      {{500, 400}, {500, 400}},  // well inside
      {{988, 738}, {958, 702}},  // bottom-right corner button
      {{70, 30}, {70, 66}},      // Play, at the top
      {{-20, 900}, {66, 702}},   // off the screen
      {{66, 702}, {66, 702}},    // just fits
  };
  for (const auto& c : cases) {
    const Vector2 at = TutorialPointer::KeepInside(c.target, low, high);
    EXPECT_EQ(at.ToString(true), c.centre.ToString(true)) << c.target.ToString(true);
    EXPECT_GE(at.x - TutorialPointer::kReach, low.x);
    EXPECT_LE(at.y + TutorialPointer::kReach, high.y);
  }
  // Too small for the ring: its middle; no size known yet: left as it is.
  EXPECT_EQ(TutorialPointer::KeepInside({10, 10}, {0, 0}, {100, 768}).ToString(true), "50, 66");
  EXPECT_EQ(TutorialPointer::KeepInside({10, 10}, {0, 0}, {0, 0}).ToString(true), "10, 10");
}

}  // namespace
