/*
 * Checks Key, the layer through which named readers ask for key presses, and the table that turns
 * key names into codes. Raw events go into GameInput; Key::Hit and Key::Down then filter them by
 * the current owner of the keyboard, while DownByName and the debug trace read past the owner. The
 * owner, the typed letters and the held keys outlive a single check, so loops over cases clear
 * them on each pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Key.h"
#include "app/Log.h"
#include "platform/InputState.h"
#include "support/TestServices.h"

namespace {

class KeyTest : public ::testing::Test {
 protected:
  // Runs after all members are built, so shared is already in place although it is declared below.
  void SetUp() override {
    Key::Create();
    BuildKeyNameTable();
  }
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
};

TEST_F(KeyTest, WithoutOwnerEveryNameReadsTheKeyboard) {
  // Press, release, press: a hit is counted per press, which gives 2, and the last press leaves
  // the key down.
  GameInput().KeyEvent(65, true);
  GameInput().KeyEvent(65, false);
  GameInput().KeyEvent(65, true);
  EXPECT_EQ(Key::Hit("", 65), 2);
  EXPECT_EQ(Key::Hit("anyone", 65), 2);
  EXPECT_TRUE(Key::Down("", 65));
}

TEST_F(KeyTest, OwnerAloneReadsTheKeyboardByExactName) {
  GameInput().KeyEvent(65, true);
  Key::SetOwner("box");
  EXPECT_FALSE(Key::Down("", 65));
  EXPECT_TRUE(Key::Down("box", 65));
  // Owner names are compared with their case, unlike key names.
  EXPECT_FALSE(Key::Down("Box", 65));
  EXPECT_EQ(Key::Hit("", 65), 0);
  EXPECT_EQ(Key::Hit("box", 65), 1);
  Key::ClearOwner();
  // The press made before the owner was set can be read again: ownership hides input from other
  // readers but does not erase it.
  EXPECT_TRUE(Key::Down("", 65));
}

TEST_F(KeyTest, TakingAFreeKeyboardDropsTheLettersTypedBefore) {
  const struct {
    const char* what;
    const char* before;  // the owner when the letter is typed
    const char* taker;
    bool kept;
  } cases[] = {
      {"a shortcut, then a text box", "", "box", false},
      {"typed into one box, handed to another", "box", "other", true},
      {"the owner again", "box", "box", true},
      {"the keyboard freed", "box", "", true},
  };
  // A letter is lost only when the keyboard goes from no owner to a named one. Between two boxes,
  // to the same box or back to nobody, it is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Letters that a case keeps would otherwise still be waiting in the next one and hide a drop.
    GameInput().Clear();
    Key::SetOwner(c.before);
    GameInput().TypedChar('h');
    Key::SetOwner(c.taker);
    EXPECT_EQ(GameInput().HasChar(), c.kept);
    Key::ClearOwner();
  }
}

TEST_F(KeyTest, CodesOutsideTheRangeReadNothingForAnyone) {
  GameInput().KeyEvent(511, true);
  // Codes 1 to 511 can name a key. 0 is also what an unknown name maps to, so it has to read as
  // not held; the others lie outside the range.
  for (int code : {0, -1, 512, 1 << 30}) {
    EXPECT_EQ(Key::Hit("", code), 0) << code;
    EXPECT_FALSE(Key::Down("", code)) << code;
  }
  EXPECT_TRUE(Key::Down("", 511));
}

TEST_F(KeyTest, NamesMapToCodesCaseBlindAndIgnoreTheOwner) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"a", 65}, {"U", 85},  {"t", 84},    {"z", 90},    {"0", 48},    {"1", 49},
                        {"9", 57}, {"Up", 38}, {"DOWN", 40}, {"left", 37}, {"right", 39}};
  Key::SetOwner("box");  // a text box editing does not hide named keys
  for (const Case& c : cases) {
    // Clear also lets go of the key held by the previous case, so each name is seen reading false
    // before its own press.
    GameInput().Clear();
    EXPECT_FALSE(Key::DownByName(c.name)) << c.name;
    GameInput().KeyEvent(c.code, true);
    EXPECT_TRUE(Key::DownByName(c.name)) << c.name;
  }
}

TEST_F(KeyTest, UnknownNameIsReportedOnceAndReadsFalse) {
  // Held, yet unnamed: Space plays and pauses, so no key neuron may claim it.
  GameInput().KeyEvent(32, true);
  // Code 9 is Tab, held down so that a false result comes from the missing name and not from an
  // idle key.
  GameInput().KeyEvent(9, true);
  testing::internal::CaptureStdout();
  // Six lookups give three reports: names are lowered before they are remembered, so "Space",
  // "space" and "SPACE" count as one.
  for (const char* name : {"Space", "space", "SPACE", "Tab", "tab", "escape"}) {
    EXPECT_FALSE(Key::DownByName(name)) << name;
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "tried to get key for invalid string (space)\n"
            "tried to get key for invalid string (tab)\n"
            "tried to get key for invalid string (escape)\n");
}

TEST_F(KeyTest, FloodOfUnknownNamesStaysBounded) {
  testing::internal::CaptureStdout();
  std::string longName(10000, 'q');
  EXPECT_FALSE(Key::DownByName(longName));
  // One report takes up to 47 characters here, so 5000 of them would pass 200,000. Staying under
  // 65,536 needs the reports to stop at some count, not just to be made once per name.
  for (int i = 0; i < 5000; ++i) Key::DownByName("name" + std::to_string(i));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(out.size(), 64u * 1024u) << "each name reported at most once, the report capped";
  EXPECT_EQ(out.find(longName), std::string::npos) << "a huge name is shortened in the report";
}

// The trace reads the key itself: a text box owning the keyboard does not
// hide it. A trace made every frame makes its text only while it prints.
TEST_F(KeyTest, DebugTracePrintsWhileItsKeyIsHeldWhoeverOwnsTheKeyboard) {
  const struct {
    int code;
    bool down;
    bool printed;
  } cases[] = {{0, false, false},   {0, true, false},  {80, false, false},  {80, true, true},
               {511, false, false}, {511, true, true}, {512, false, false}, {512, true, false}};
  std::vector<std::string> lines;
  // The mirror holds a reference to lines, so it has to be taken off before the test returns. Keep
  // to EXPECT in between: a failing ASSERT would return early and leave it installed.
  SetLogMirror([&](const std::string& line) { lines.push_back(line); });
  Key::SetOwner("box");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.down ? " down" : " up"));
    GameInput().Clear();
    if (c.down) GameInput().KeyEvent(c.code, true);
    lines.clear();
    // Counts how often the text is built: once when the trace prints and not at all when it stays
    // quiet.
    int made = 0;
    DebugLogIfKeyHeld("trace", c.code);
    DebugLogIfKeyHeld(
        [&] {
          ++made;
          return std::string("made trace");
        },
        c.code);
    const std::vector<std::string> expected =
        c.printed ? std::vector<std::string>{"trace", "made trace"} : std::vector<std::string>{};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(made, c.printed ? 1 : 0);
  }
  SetLogMirror(nullptr);
}

TEST_F(KeyTest, RebuildingTheTableKeepsItsEntries) {
  // SetUp has built the table once already, so this is the second build.
  BuildKeyNameTable();
  EXPECT_EQ(KeyCodeForName("m"), 77);
  EXPECT_EQ(KeyCodeForName("space"), 0);
  EXPECT_EQ(KeyCodeForName("tab"), 0);
}

}  // namespace
