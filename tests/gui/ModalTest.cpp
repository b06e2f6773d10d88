/*
 * Checks the yes/no modal from layout to answer: where its parts sit, how a long question wraps,
 * which input answers it and when it draws. The fixture leaves a question open under the key
 * "exit"; the tests feed in mouse and key events, then run a frame so that Update can act on them.
 * An answer is stored under the question's key until it is taken. Input counts after a 300 ms
 * delay, so tests that answer wait first.
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/modals/ConfirmModal.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"

namespace {

class ConfirmTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    modal.Build();
    modal.Ask("Quit?", "exit", false);
    modal.Open();
  }
  void Frame() {
    Step([&] { modal.Update(canvas); });
  }
  // Enough frames for the 300 ms delay (16 ms each).
  void Wait() {
    for (int i = 0; i < 20; ++i) Frame();
  }
  ConfirmModal modal;
  // The buttons' top-left corners are (130, 250) and (420, 250); 125 across and 50 down puts the
  // clicks at (255, 300) and (545, 300).
  static constexpr float kYesX = 400 - 270 + 125, kNoX = 400 + 20 + 125, kButtonY = 300;
};

TEST_F(ConfirmTest, LayoutAroundTheScreenCentre) {
  ASSERT_EQ(modal.elements.size(), 6u);
  EXPECT_EQ(modal.elements[0], modal.backdrop);
  EXPECT_FLOAT_EQ(modal.backdrop->colour.alpha, 0.95f);
  EXPECT_TRUE(modal.backdrop->GetTopLeft().EqualsXY(0, 0));
  EXPECT_TRUE(modal.yesButton->GetTopLeft().EqualsXY(130, 250));
  EXPECT_TRUE(modal.noButton->GetTopLeft().EqualsXY(420, 250));
  EXPECT_EQ(modal.question->text, "Quit?");
  // The backdrop follows the device size.
  Gfx::SetDeviceSize(1024, 768);
  Frame();
  EXPECT_TRUE(modal.backdrop->size.EqualsXY(1024, 768));
  EXPECT_TRUE(modal.backdrop->GetTopLeft().EqualsXY(0, 0));
}

// A question too wide for the screen wraps; its lines grow upward, so the
// last keeps the one-line question's place above the buttons.
TEST_F(ConfirmTest, ALongQuestionWrapsInsideTheScreenAboveTheButtons) {
  // Taken while the one-line question is still up, because the next Ask replaces the text and
  // moves its top edge.
  const float bottom = modal.question->GetTopLeft().y + modal.question->size.y;
  std::string question = "Return to the main menu?";
  for (int i = 0; i < 6; ++i) question += " Your creature has changes that were never saved.";
  modal.Ask(question, "exit", false);
  Frame();
  EXPECT_GE(modal.question->lineCount, 3);
  const Vector2 at = modal.question->GetTopLeft();
  EXPECT_GE(at.x, 0);
  EXPECT_LE(at.x + modal.question->size.x, 800);
  EXPECT_GE(at.y, 0);
  EXPECT_NEAR(at.y + modal.question->size.y, bottom, 1.0f);
  EXPECT_LE(at.y + modal.question->size.y, modal.yesButton->GetTopLeft().y);
  // A short one again is one line in its old place.
  modal.Ask("Quit?", "exit", false);
  EXPECT_EQ(modal.question->lineCount, 1);
  EXPECT_NEAR(modal.question->GetTopLeft().y + modal.question->size.y, bottom, 1.0f);
}

TEST_F(ConfirmTest, ClicksWaitForTheDelayAndTheReleaseAnswers) {
  MoveMouse(kYesX, kButtonY);
  Press();
  Frame();
  Release();
  Frame();
  EXPECT_TRUE(modal.active);  // within 300 ms: nothing

  Wait();
  MoveMouse(10, 10);  // pressed outside...
  Press();
  Frame();
  MoveMouse(kYesX, kButtonY);  // ...released over yes
  Frame();
  Release();
  Frame();
  EXPECT_FALSE(modal.active);
  EXPECT_FALSE(modal.backdrop->IsShown());
  // Asking under another key must not use up the stored answer; taking it under its own key does,
  // so the second take gives false.
  EXPECT_FALSE(modal.TakeAnswer("delete"));
  EXPECT_TRUE(modal.HasResultMap());
  EXPECT_TRUE(modal.TakeAnswer("exit"));
  EXPECT_FALSE(modal.TakeAnswer("exit"));
}

TEST_F(ConfirmTest, NoButtonAndEscape) {
  Wait();
  MoveMouse(kNoX, kButtonY);
  Press();
  Frame();
  Release();
  Frame();
  auto result = modal.TakeResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->at("exit"), "no");

  for (bool escapeAnswer : {false, true}) {
    modal.Ask("Again?", "delete", escapeAnswer);
    modal.Open();
    Wait();
    Press(27);
    Frame();
    EXPECT_FALSE(modal.active);
    // TakeAnswer gives false for a no and for a missing key alike, so HasResult first proves that
    // Escape stored an answer.
    EXPECT_TRUE(modal.HasResult("delete"));
    EXPECT_EQ(modal.TakeAnswer("delete"), escapeAnswer);
  }
}

TEST_F(ConfirmTest, ClosingClearsTheKeysThatClosedIt) {
  Wait();
  Press(27);
  GameInput().KeyEvent(13, true);
  // The checks run inside the step, right after the update that closes the modal: key 13, pressed
  // in the same frame, loses its hit so that later code in that frame can't react to it, yet it
  // still counts as held.
  Step([&] {
    modal.Update(canvas);
    EXPECT_FALSE(modal.active);
    EXPECT_EQ(GameInput().Hits(13), 0);
    EXPECT_TRUE(GameInput().Down(13)) << "still held, with no hit";
  });
}

TEST_F(ConfirmTest, DrawsOnTheModalLayerOnlyWhileActive) {
  modal.Draw(canvas);
  EXPECT_FALSE(Layer("hudmodal").IsEmpty());
  EXPECT_TRUE(Layer("hud").IsEmpty());
  // Emptied by hand so that the next check sees just what the closed modal draws.
  Layer("hudmodal").Reset();
  modal.Close({});
  modal.Draw(canvas);
  EXPECT_TRUE(Layer("hudmodal").IsEmpty());
  Frame();
  EXPECT_FALSE(modal.active);
}

}  // namespace
