#include <gtest/gtest.h>

#include "platform/InputState.h"

TEST(InputState, HitsCountPressesUntilTheUpdateEnds) {
  InputState input;
  input.KeyEvent(65, true);
  input.KeyEvent(65, false);
  input.KeyEvent(65, true);
  EXPECT_EQ(input.Hits(65), 2);
  EXPECT_TRUE(input.Down(65));
  input.EndUpdate();
  EXPECT_EQ(input.Hits(65), 0);
  EXPECT_TRUE(input.Down(65)) << "held keys stay held across updates";
  input.KeyEvent(65, false);
  EXPECT_FALSE(input.Down(65));
}

TEST(InputState, SharedCodeIsHeldWhileAnyOfItsKeysIs) {
  InputState input;
  input.KeyEvent(16, true);  // left Shift
  input.KeyEvent(16, true);  // right Shift
  input.KeyEvent(16, false);
  EXPECT_TRUE(input.Down(16));
  EXPECT_EQ(input.Hits(16), 2);
  input.KeyEvent(16, false);
  input.KeyEvent(16, false);  // a stray release does not go below zero
  input.EndUpdate();          // releases of keys pressed in this update take effect
  EXPECT_FALSE(input.Down(16));
  input.KeyEvent(16, true);
  EXPECT_TRUE(input.Down(16));
}

TEST(InputState, AKeyTappedWithinOneUpdateReadsHeldUntilTheUpdateEnds) {
  InputState input;
  input.KeyEvent(32, true);
  input.KeyEvent(32, false);
  input.KeyEvent(32, false);  // a stray release does not undo the tap early
  EXPECT_TRUE(input.Down(32));
  input.EndUpdate();
  EXPECT_FALSE(input.Down(32));
  // Two taps of one code in one update, then one more press still held.
  for (int i = 0; i < 2; ++i) input.KeyEvent(16, true), input.KeyEvent(16, false);
  input.KeyEvent(16, true);
  EXPECT_EQ(input.Hits(16), 3);
  input.EndUpdate();
  EXPECT_TRUE(input.Down(16));
  input.KeyEvent(16, false);
  EXPECT_FALSE(input.Down(16));
  // Clear drops a held-back release with the rest.
  input.KeyEvent(40, true);
  input.KeyEvent(40, false);
  input.Clear();
  input.KeyEvent(40, true);
  input.EndUpdate();
  EXPECT_TRUE(input.Down(40));
}

TEST(InputState, CodesOutsideTheRangeAreIgnored) {
  InputState input;
  for (int code : {0, -1, 512, 100000}) {
    input.KeyEvent(code, true);
    EXPECT_FALSE(input.Down(code)) << code;
    EXPECT_EQ(input.Hits(code), 0) << code;
  }
  input.KeyEvent(511, true);
  EXPECT_TRUE(input.Down(511));
}

TEST(InputState, TypedCharactersQueueInOrder) {
  InputState input;
  EXPECT_EQ(input.TakeChar(), 0);
  input.TypedChar(0x1F600);  // beyond the 16-bit range
  input.TypedChar('x');
  EXPECT_TRUE(input.HasChar());
  EXPECT_EQ(input.TakeChar(), 0x1F600);
  EXPECT_EQ(input.TakeChar(), 'x');
  EXPECT_EQ(input.TakeChar(), 0);
  for (int i = 0; i < 10000; ++i) input.TypedChar('k');  // a stuck key
  int queued = 0;
  while (input.TakeChar()) ++queued;
  EXPECT_LE(queued, 256);
  EXPECT_GT(queued, 0);
}

TEST(InputState, WheelAccumulatesUntilReset) {
  InputState input;
  input.WheelMoved(1.5f);
  input.WheelMoved(1.2f);
  input.EndUpdate();  // the reader resets the wheel, not the update
  EXPECT_FLOAT_EQ(input.Wheel(), 2.7f);
  input.ResetWheel();
  EXPECT_EQ(input.Wheel(), 0);
}

TEST(InputState, ClearDropsEverythingPendingButThePosition) {
  InputState input;
  input.KeyEvent(1, true);
  input.KeyEvent(40, true);
  input.TypedChar('q');
  input.WheelMoved(3);
  input.MouseMoved(12.5f, 40);
  input.Clear();
  EXPECT_FALSE(input.Down(1));
  EXPECT_FALSE(input.Down(40));
  EXPECT_EQ(input.Hits(1), 0);
  EXPECT_EQ(input.Hits(40), 0);
  EXPECT_FALSE(input.HasChar());
  EXPECT_EQ(input.Wheel(), 0);
  EXPECT_FLOAT_EQ(input.MouseX(), 12.5f);
  EXPECT_FLOAT_EQ(input.MouseY(), 40);
  input.KeyEvent(40, false);  // the release of a key held through the clear
  EXPECT_FALSE(input.Down(40));
}
