#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/ZelGuiButton.h"
#include "gui/ZelGuiShape.h"
#include "gui/ZelGuiTextBox.h"

namespace {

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

constexpr int32_t kBackspace = 8, kDelete = 127, kEnd = 0x10023, kHome = 0x10024, kLeft = 0x10025,
                  kRight = 0x10027;

TEST_F(TextBoxTest, SizeAndOwnerName) {
  box.SetMaxLength(5);
  EXPECT_TRUE(box.size.EqualsXY(54, 24));  // five "W" of 10, plus 4; 20 + 4
  EXPECT_EQ(box.ownerName.rfind("ZelGuiTextBox ", 0), 0u);
  const int n = std::stoi(box.ownerName.substr(14));
  EXPECT_GE(n, 10000);
  EXPECT_LE(n, 99998);
}

TEST_F(TextBoxTest, CharacterClasses) {
  struct Case {
    bool lower, upper, digits, minusPoint, symbols;
    std::string typed, expected;
  };
  const Case cases[] = {
      {true, true, true, true, true, "aB3-.!", "aB3-.!"},
      {true, false, true, true, true, "AbC", "abc"},
      {false, true, true, true, true, "aBc", "ABC"},
      {false, false, true, true, true, "ab1", "1"},
      {true, true, false, false, false, "a1-.!@#", "a"},
      {true, true, true, true, true, "a b", "ab"},  // a space is never allowed
  };
  for (const Case& c : cases) {
    box.SetText("", true);
    box.allowLower = c.lower;
    box.allowUpper = c.upper;
    box.allowDigits = c.digits;
    box.allowMinusPoint = c.minusPoint;
    box.allowSymbols = c.symbols;
    TypeText(c.typed);
    EXPECT_EQ(box.text, c.expected) << c.typed;
  }
}

TEST_F(TextBoxTest, MaximumLengthAndChangedFlag) {
  box.SetMaxLength(3);
  TypeText("abc");
  EXPECT_TRUE(box.changed);
  TypeText("d");
  EXPECT_EQ(box.text, "abc");
  EXPECT_FALSE(box.changed);
  Step([&] { box.Update(canvas); });
  EXPECT_FALSE(box.changed);
  box.SetText("xy", true);
  EXPECT_FALSE(box.changed);
}

TEST_F(TextBoxTest, CaretEditing) {
  TypeText("abd");
  Type({kLeft});
  TypeText("c");
  EXPECT_EQ(box.text, "abcd");
  EXPECT_EQ(box.caret, 3);
  Type({kHome, kLeft});
  EXPECT_EQ(box.caret, 0);
  Type({kBackspace});
  EXPECT_EQ(box.text, "abcd");
  EXPECT_TRUE(box.changed);
  Type({kDelete});
  EXPECT_EQ(box.text, "bcd");
  Type({kEnd, kRight});
  EXPECT_EQ(box.caret, 3);
  Type({kDelete});
  EXPECT_EQ(box.text, "bcd");
  EXPECT_TRUE(box.changed);
  Type({kBackspace});
  EXPECT_EQ(box.text, "bc");
  EXPECT_EQ(box.caret, 2);
}

TEST_F(TextBoxTest, OneCharacterPerUpdateAndOnlyWhileActive) {
  GameInput().TypedChar('a');
  GameInput().TypedChar('b');
  Step([&] {
    box.Update(canvas);
    EXPECT_EQ(box.text, "a");
    EXPECT_TRUE(GameInput().HasChar());  // the second waits for a later update
  });
  Step([&] { box.Update(canvas); });
  EXPECT_EQ(box.text, "ab");
  EXPECT_FALSE(GameInput().HasChar());
  box.active = false;
  TypeText("c");
  EXPECT_EQ(box.text, "ab");
  box.active = true;
  box.HideNow();
  TypeText("c");
  EXPECT_EQ(box.text, "ab");
}

TEST_F(TextBoxTest, MaskAndPlaceholder) {
  box.placeholder = "name";
  box.DrawAll(Layer("hud"));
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

TEST_F(TextBoxTest, CaretBlinksEvery400Ms) {
  int flips = 0;
  for (int i = 0; i < 60; ++i) {
    Step([&] { box.Update(canvas); });
    flips += box.blinked;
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
  const Vector2 t = box.clearButton->GetTopLeft();
  MoveMouse(t.x + 12, t.y + 12);
  for (int i = 0; i < 30; ++i) StepList(list);  // fades in
  Press();
  StepList(list);
  EXPECT_EQ(box.text, "");
  EXPECT_EQ(box.caret, 0);
}

}  // namespace
