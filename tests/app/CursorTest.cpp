#include <gtest/gtest.h>

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/SharedObjects.h"
#include "platform/InputState.h"
#include "support/TestServices.h"

namespace {

class CursorTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    GameInput().MouseMoved(0, 0);
    shared.MakeCursor();
  }
  // One update as the frame loop runs it: the cursor samples, the update
  // ends and its hit counts go.
  void Step() {
    Shared().cursor->Update();
    GameInput().EndUpdate();
  }
  InputState& in = GameInput();
};

TEST_F(CursorTest, HeldButtonGivesPressedOnceThenReleased) {
  Cursor& c = *Shared().cursor;
  in.KeyEvent(1, true);
  Shared().cursor->Update();
  EXPECT_TRUE(c.left.pressed && c.left.down && c.left.hit);
  GameInput().EndUpdate();
  for (int i = 0; i < 2; ++i) {
    Step();
    EXPECT_FALSE(c.left.pressed);
    EXPECT_TRUE(c.left.down);
    EXPECT_FALSE(c.left.hit);
    EXPECT_FALSE(c.left.released);
  }
  in.KeyEvent(1, false);
  Step();
  EXPECT_TRUE(c.left.released);
  EXPECT_FALSE(c.left.down);
  Step();
  EXPECT_FALSE(c.left.released);
}

TEST_F(CursorTest, ClickBetweenTwoUpdatesIsAPressThenARelease) {
  // A slow update must not lose a quick click: it is pressed in the update
  // that follows it and released in the one after.
  in.KeyEvent(2, true);
  in.KeyEvent(2, false);
  Step();
  const InputButton& r = Shared().cursor->right;
  EXPECT_TRUE(r.hit);
  EXPECT_TRUE(r.pressed);
  EXPECT_TRUE(r.down);
  EXPECT_FALSE(r.released);
  EXPECT_FALSE(Shared().cursor->left.hit);
  Step();
  EXPECT_FALSE(r.hit || r.pressed || r.down);
  EXPECT_TRUE(r.released);
}

TEST_F(CursorTest, PressPositionStaysWhereTheLeftPressBegan) {
  in.MouseMoved(10, 20);
  Step();
  in.KeyEvent(1, true);
  in.MouseMoved(15, 25);
  Step();  // left was up at the previous update: the press begins here
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.x, 15);
  in.MouseMoved(300.5f, 400);
  Step();
  EXPECT_FLOAT_EQ(Shared().cursor->position.x, 300.5f);
  EXPECT_FLOAT_EQ(Shared().cursor->position.y, 400);
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.x, 15);
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.y, 25);
  in.KeyEvent(1, false);
  Step();  // released in this update: the previous state was held
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.x, 15);
  in.MouseMoved(1, 2);
  Step();
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.x, 1);
}

TEST_F(CursorTest, WheelTruncatesAndPageKeysAddOneStep) {
  struct Case {
    float wheel;
    int pageUps;
    int pageDowns;
    int expected;
  };
  const Case cases[] = {{2.7f, 0, 0, 2}, {-0.5f, 0, 0, 0}, {-2.9f, 0, 0, -2},        {0, 2, 0, 1},
                        {1.0f, 1, 1, 1}, {0, 0, 3, -1},    {1e30f, 0, 0, 2147483647}};
  for (const Case& c : cases) {
    in.WheelMoved(c.wheel);
    for (int i = 0; i < c.pageUps; ++i) in.KeyEvent(33, true), in.KeyEvent(33, false);
    for (int i = 0; i < c.pageDowns; ++i) in.KeyEvent(34, true), in.KeyEvent(34, false);
    Step();
    EXPECT_EQ(Shared().cursor->Wheel(), c.expected) << c.wheel;
    EXPECT_EQ(in.Wheel(), 0.0f) << "the accumulator is taken";
  }
}

TEST_F(CursorTest, UsedMarkLastsUntilTheNextUpdate) {
  Step();
  Shared().cursor->MarkUsed();
  EXPECT_TRUE(Shared().cursor->IsUsed());
  Step();
  EXPECT_FALSE(Shared().cursor->IsUsed());
}

TEST_F(CursorTest, ResetInputDropsEverythingPending) {
  in.KeyEvent(1, true);
  in.KeyEvent(65, true);
  Step();
  in.KeyEvent(2, true);
  in.TypedChar('x');
  in.WheelMoved(3);
  in.MouseMoved(50, 60);
  Shared().cursor->MarkUsed();
  Shared().cursor->ResetInput();
  for (const InputButton* b : {&Shared().cursor->left, &Shared().cursor->right}) {
    EXPECT_FALSE(b->down || b->pressed || b->hit || b->released);
  }
  EXPECT_EQ(Key::Hit("", 65), 0);
  EXPECT_FALSE(in.HasChar());
  EXPECT_EQ(Shared().cursor->wheel, 0);
  EXPECT_FALSE(Shared().cursor->IsUsed());
  EXPECT_FLOAT_EQ(Shared().cursor->position.x, 50);
  EXPECT_FLOAT_EQ(Shared().cursor->pressPosition.y, 60);
  Step();
  EXPECT_FALSE(Shared().cursor->left.released) << "a cleared button does not come back as released";
}

// A Ctrl held while the screen changes (a level loads, a dialog closes)
// must still read as held, so Ctrl+P right after takes its shot; only what
// the old screen's input left pending goes.
TEST_F(CursorTest, ResetInputKeepsKeysStillHeld) {
  constexpr int kCtrl = 17, kP = 80, kF2 = 113;
  in.KeyEvent(kCtrl, true);
  Step();
  in.KeyEvent(kF2, true);  // a tap not yet seen by an update
  in.KeyEvent(kF2, false);
  in.KeyEvent(kP, true);  // pressed and still held
  Shared().cursor->ResetInput();
  EXPECT_TRUE(Key::Down("", kCtrl));
  EXPECT_TRUE(Key::Down("", kP));
  EXPECT_EQ(Key::Hit("", kP), 0) << "the old screen's press is no hit in the new one";
  EXPECT_FALSE(Key::Down("", kF2));
  EXPECT_EQ(Key::Hit("", kF2), 0);
  Step();
  EXPECT_TRUE(Key::Down("", kCtrl));
  in.KeyEvent(kP, false);
  in.KeyEvent(kP, true);
  EXPECT_EQ(Key::Hit("", kP), 1);
  EXPECT_TRUE(Key::Down("", kCtrl)) << "Ctrl+P after the change";
  Step();
  in.KeyEvent(kCtrl, false);
  EXPECT_FALSE(Key::Down("", kCtrl));
}

TEST_F(CursorTest, CreateKeepsTheCursorAndRebuildsTheKeyTable) {
  Cursor* first = Shared().cursor;
  first->wheel = 7;
  std::unique_ptr<Cursor> second;
  Cursor::Create(second);
  EXPECT_FALSE(second);
  EXPECT_EQ(Shared().cursor, first);
  EXPECT_EQ(Shared().cursor->wheel, 7);
  EXPECT_EQ(KeyCodeForName("up"), 38);
}

TEST_F(CursorTest, AnyKeyOrClickTakesOneCharacterOrReadsHits) {
  EXPECT_FALSE(AnyKeyOrClick(shared.Objects().cursor));
  in.TypedChar('a');
  in.TypedChar('b');
  EXPECT_TRUE(AnyKeyOrClick(shared.Objects().cursor));
  EXPECT_TRUE(in.HasChar()) << "only one character is taken";
  EXPECT_TRUE(AnyKeyOrClick(shared.Objects().cursor));
  EXPECT_FALSE(AnyKeyOrClick(shared.Objects().cursor));
  in.TypedChar(0);  // a code of 0 falls through to the buttons
  in.KeyEvent(1, true);
  in.KeyEvent(1, false);
  Shared().cursor->Update();
  EXPECT_TRUE(AnyKeyOrClick(shared.Objects().cursor));
}

}  // namespace
