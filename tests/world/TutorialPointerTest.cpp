/*
 * Drives a TutorialPointer directly through PointAt, Hide and Draw, and reads what it drew back
 * from the recording backend. One test follows its shown state and position, the other measures
 * the ring's shape at three pulses.
 */
#include "world/TutorialPointer.h"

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
  // An empty target neither hides the pointer nor moves it; only Hide does away with it here.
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
    shared.pulses.pulseFastUnit = pulse;
    rec.backend.Forget();
    pointer.Draw(Layer("tooltips"));
    const auto quads = RecordsOf(DrawOp::Polygon);
    ASSERT_EQ(quads.size(), 12u);
    // Twelve segments span 30 degrees each, so a segment's middle lies at the radius times cos(15
    // degrees). At pulse 0.5 the radius is 50 and the distance about 48.3.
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

}  // namespace
