/*
 * Drives a text box through the GUI test fixture and checks its editing rules and what it draws.
 * Typed codes go into the GameInput queue, and box.Update, run inside a Step, takes them out one
 * per call. Drawing goes to a recording backend, whose records give the texts and vertices that
 * the tests compare. Tests that draw more than once call Forget in between, so that they read only
 * the latest records.
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTextBox.h"

namespace {

// googletest makes a new fixture object for each test, so no text, flag or caret position carries
// over from one test to the next.
class TextBoxTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    box.Build("fake", 100, 100, 8);
  }
  // Queues the characters, one update each.
  void Type(std::initializer_list<int32_t> codes) {
    for (int32_t c : codes) {
      GameInput().TypedChar(c);
      Step([&] { box.Update(canvas); });
    }
  }
  void TypeText(const std::string& s) {
    for (char c : s) Type({static_cast<int32_t>(c)});
  }
  ZelGuiTextBox box;
};

// Editing keys arrive through the same TypedChar queue as letters, so they are plain codes here
// and can be passed to Type.
constexpr int32_t kBackspace = 8, kDelete = 127, kEnd = 0x10023, kHome = 0x10024, kLeft = 0x10025, kRight = 0x10027;

TEST_F(TextBoxTest, SizeAndOwnerName) {
  box.SetMaxLength(5);
  EXPECT_TRUE(box.size.EqualsXY(54, 24));  // five "W" of 10, plus 4; 20 + 4
  EXPECT_EQ(box.ownerName.rfind("ZelGuiTextBox ", 0), 0u);
  // The prefix with its space is 14 characters long, so the digits start at index 14. stoi throws
  // if there are none, which fails the test too.
  const int n = std::stoi(box.ownerName.substr(14));
  EXPECT_GE(n, 10000);
  EXPECT_LE(n, 99998);
}

TEST_F(TextBoxTest, CharacterClasses) {
  struct Case {
    bool lower, upper, digits, minusPoint, symbols;
    std::string typed, expected;
  };
  // A letter whose case is off is folded to the other case if that one is allowed, so "AbC" gives
  // "abc". With both cases off it is dropped, so "ab1" leaves "1". Signs that are off are dropped
  // as well.
  const Case cases[] = {
      {true, true, true, true, true, "aB3-.!", "aB3-.!"},
      {true, false, true, true, true, "AbC", "abc"},
      {false, true, true, true, true, "aBc", "ABC"},
      {false, false, true, true, true, "ab1", "1"},
      {true, true, false, false, false, "a1-.!@#", "a"},
      {true, true, true, true, true, "a b", "ab"},  // a space is never allowed
  };
  for (const Case& c : cases) {
    // One box serves all the cases, so each must start by emptying it.
    box.SetText("", true);
    box.allowed.lower = c.lower;
    box.allowed.upper = c.upper;
    box.allowed.digits = c.digits;
    box.allowed.minusPoint = c.minusPoint;
    box.allowed.symbols = c.symbols;
    TypeText(c.typed);
    EXPECT_EQ(box.Text(), c.expected) << c.typed;
  }
}

TEST_F(TextBoxTest, MaximumLengthAndChangedFlag) {
  box.SetMaxLength(3);
  TypeText("abc");
  EXPECT_TRUE(box.changed);
  TypeText("d");
  EXPECT_EQ(box.Text(), "abc");
  // The flag speaks of the latest update alone: the refused "d" clears what the accepted "c" had
  // set.
  EXPECT_FALSE(box.changed);
  Step([&] { box.Update(canvas); });
  EXPECT_FALSE(box.changed);
  box.SetText("xy", true);
  EXPECT_FALSE(box.changed);
}

TEST_F(TextBoxTest, CaretEditing) {
  TypeText("abd");
  Type({kLeft});
  // Left took the caret from 3 to 2, so the "c" goes in before the "d" and the caret moves on to
  // 3.
  TypeText("c");
  EXPECT_EQ(box.Text(), "abcd");
  EXPECT_EQ(box.Caret(), 3);
  Type({kHome, kLeft});
  EXPECT_EQ(box.Caret(), 0);
  Type({kBackspace});
  EXPECT_EQ(box.Text(), "abcd");
  // Backspace with nothing before the caret leaves the text alone yet still sets the flag, so
  // changed does not prove that the text differs. Delete at the end behaves alike below.
  EXPECT_TRUE(box.changed);
  Type({kDelete});
  EXPECT_EQ(box.Text(), "bcd");
  Type({kEnd, kRight});
  EXPECT_EQ(box.Caret(), 3);
  Type({kDelete});
  EXPECT_EQ(box.Text(), "bcd");
  EXPECT_TRUE(box.changed);
  Type({kBackspace});
  EXPECT_EQ(box.Text(), "bc");
  EXPECT_EQ(box.Caret(), 2);
}

TEST_F(TextBoxTest, OneCharacterPerUpdateAndOnlyWhileActive) {
  GameInput().TypedChar('a');
  GameInput().TypedChar('b');
  Step([&] {
    box.Update(canvas);
    EXPECT_EQ(box.Text(), "a");
    EXPECT_TRUE(GameInput().HasChar());  // the second waits for a later update
  });
  Step([&] { box.Update(canvas); });
  EXPECT_EQ(box.Text(), "ab");
  EXPECT_FALSE(GameInput().HasChar());
  box.active = false;
  TypeText("c");
  EXPECT_EQ(box.Text(), "ab");
  // Active again, so that being hidden is the one reason left to refuse the next "c".
  box.active = true;
  box.HideNow();
  TypeText("c");
  EXPECT_EQ(box.Text(), "ab");
}

TEST_F(TextBoxTest, MaskAndPlaceholder) {
  box.placeholder = "name";
  box.DrawAll(Layer("hud"));
  // An empty box draws the placeholder and then its own empty text. Once there is text, the
  // placeholder is left out.
  EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"name", ""}));
  rec.backend.Forget();
  box.masked = true;
  box.SetText("abcd", true);
  box.DrawAll(Layer("hud"));
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"****"});
  box.unmaskOnType = true;
  TypeText("e");
  EXPECT_FALSE(box.masked);
}

// Letters 10 wide in a box of eight "W" (84): a text too long for the frame
// shows the part around the caret, and neither text nor caret leaves it.
TEST_F(TextBoxTest, TextAndCaretStayInsideTheFrame) {
  const struct {
    std::string text;
    int caret;
    int align;
    bool clearButton;
    const char* drawn;
  } cases[] = {
      {"ab", 2, 0, false, "ab"},
      {"abcdefg", 7, 0, false, "abcdefg"},
      {"abcdefgh", 8, 0, false, "bcdefgh"},  // the caret at the end: the start goes
      {"abcdefgh", 0, 0, false, "abcdefg"},  // at the start: the end goes
      {"abcdefgh", 4, 0, false, "abcdefg"},
      {"abcdefgh", 8, 1, false, "abcdefgh"},  // flush left, it fits
      {"abcdefgh", 8, 2, false, "abcdefgh"},
      {"abcdefgh", 8, 3, false, "abcdefgh"},
      {"abcdefgh", 8, 0, true, "fgh"},  // the clear button takes the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.caret) + " " + std::to_string(c.align));
    box.SetMaxLength(8);
    box.align = c.align;
    box.showClearButton = c.clearButton;
    box.SetText(c.text, false);
    // The caret is an index into the text, so it is set after the text it refers to.
    box.SetCaret(c.caret);
    rec.backend.Forget();
    box.Draw(Layer("hud"));
    ASSERT_FALSE(TextsDrawn().empty());
    EXPECT_EQ(TextsDrawn()[0], c.drawn);
    const DrawRecord text = RecordsOf(DrawOp::Text)[0];
    const auto quads = RecordsOf(DrawOp::Quads);
    ASSERT_GE(quads.size(), 2u);  // the frame, the caret
    // Vertices 0 and 1 of a quad are its left and right corners, so their x values bound it.
    const float left = quads[0].vertices[0].x, right = quads[0].vertices[1].x;
    EXPECT_GE(text.rect[0], left);
    EXPECT_LE(text.rect[0] + text.rect[2], right);
    EXPECT_GE(quads[1].vertices[0].x, left);
    EXPECT_LE(quads[1].vertices[1].x, right);
    // The caret stands after the letters before it.
    const size_t before = static_cast<size_t>(c.caret) - c.text.find(c.drawn);
    EXPECT_FLOAT_EQ(quads[1].vertices[0].x, text.rect[0] + 10.0f * static_cast<float>(before));
  }
}

TEST_F(TextBoxTest, CaretBlinksEvery400Ms) {
  int flips = 0;
  for (int i = 0; i < 60; ++i) {
    Step([&] { box.Update(canvas); });
    // Sixty steps make 960 ms, 16 ms each. Flips fall due at 400 and 800 ms, and the next one, at
    // 1200, is not reached.
    flips += box.Blinked();
  }
  EXPECT_EQ(flips, 2);  // 960 ms
}

TEST_F(TextBoxTest, ClearButtonShowsWithTextAndEmptiesIt) {
  box.showClearButton = true;
  GuiList list{&box};
  StepList(list);
  box.DrawAll(Layer("hud"));
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{""});  // no "x" while empty
  box.SetText("abc", true);
  rec.backend.Forget();
  box.DrawAll(Layer("hud"));
  EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"abc", "x"}));
  // The clear button: right of the box, centred vertically, 30 in from the edge.
  const Vector2 t = box.ClearButton()->GetTopLeft();
  MoveMouse(t.x + 12, t.y + 12);
  for (int i = 0; i < 30; ++i) StepList(list);  // fades in
  Press();
  // The press alone empties the box; no release is needed.
  StepList(list);
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(box.Caret(), 0);
}

}  // namespace
