/*
 * Exercises the paged manual panel in its two forms: the book that lists the manuals, and a single
 * manual with a cover and its step images. The tests write a list and manual folders into the
 * test's data, build a panel from them, then drive it by direct calls, keys or mouse clicks. The
 * list is remembered between builds, so it has to be forgotten before a new one is written.
 * Paging, minimising and the settings box are then read back from the panel's public widgets, the
 * draw records and the saved options file.
 */
#include "workshop/menus/InstructionManual.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "workshop/panels/GifPopout.h"

namespace {

class InstructionManualTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CopyShippedData({"gfx/menus"});
    settings.SetDefaults(1024, 768);
    shared.SetOptions(&settings);
    // The remembered list outlives a panel, so one left by an earlier test would hide the
    // scripts.txt this test writes.
    InstructionManual::ForgetManualList();
  }
  void TearDown() override {
    InstructionManual::ForgetManualList();
    // The shared objects hold a pointer to this fixture's settings member, so it is taken back
    // before the fixture goes away.
    shared.SetOptions(nullptr);
    GuiTest::TearDown();
  }
  // A manual folder with a description and `images` step images of 100 x 80.
  void WriteManual(const std::string& base, const std::string& json, int images) {
    // The folder's name is also the prefix of its files: basics/basics.json, basics/basics_1.png.
    // Images count from 1 because page 0 is the cover.
    roots.WriteData("manuals/" + base + "/" + base + ".json", json);
    for (int i = 1; i <= images; ++i) {
      roots.WriteData("manuals/" + base + "/" + base + "_" + std::to_string(i) + ".png", guitest::PngBytes(100, 80));
    }
  }
  void List(const std::vector<std::string>& names) {
    std::string text = "# manuals\n";
    // The slash is part of the name: entries carry it in their tag and LoadManual is given it too.
    // The heading line written above is not an entry.
    for (const std::string& n : names) text += n + "/\n";
    roots.WriteData("manuals/scripts.txt", text);
  }
  static std::string Title(InstructionManual& m) { return m.label->text; }
  void Frame(InstructionManual& m) {
    Step([&] { m.Update(canvas); });
  }

  Options settings;
};

TEST_F(InstructionManualTest, TheBookHoldsFourEntriesAPage) {
  List({"a", "b", "c", "d", "e"});
  auto book = InstructionManual::Build(nullptr, shared.Objects());
  // Five names at four a page make 4 + 1, so the second page holds just the last one.
  ASSERT_EQ(book->pages.size(), 2u);
  EXPECT_FALSE(book->IsShown());
  EXPECT_EQ(Title(*book), "Patterns (1/2)");
  auto* second = dynamic_cast<PageWithEntries*>(book->pages[1]);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->entries.size(), 2u);  // the name bar and its preview
  EXPECT_EQ(second->entries[0]->tag, "e/");
  EXPECT_EQ(second->entries[0]->position.x, 34);
  EXPECT_EQ(second->entries[0]->position.y, 16);
  auto* first = dynamic_cast<PageWithEntries*>(book->pages[0]);
  // Two elements an entry puts the fourth entry's name bar at index 3 * 2 = 6. It stands one
  // column and one row on from the first, at 34 + 232 and 16 + 262.
  EXPECT_EQ(first->entries[6]->position.x, 266);
  EXPECT_EQ(first->entries[6]->position.y, 278);

  // No manuals at all: one empty page, paging safe.
  InstructionManual::ForgetManualList();
  roots.WriteData("manuals/scripts.txt", "");
  auto empty = InstructionManual::Build(nullptr, shared.Objects());
  ASSERT_EQ(empty->pages.size(), 1u);
  // A page number past the end must clamp to 0 here, as there is no other page to land on.
  empty->ShowPage(3);
  EXPECT_EQ(empty->currentPage, 0);
  EXPECT_EQ(Title(*empty), "Patterns (1/1)");
}

TEST_F(InstructionManualTest, StepsMakeThePagesAndBadDescriptionsMakeNone) {
  List({"basics", "short"});
  WriteManual("basics", R"({"steps": 3})", 3);
  // The fraction is dropped, so 2.9 means two steps and, with the cover, three pages. The third
  // image exists, which shows that the description sets the count and not the files.
  WriteManual("short", R"({"steps": 2.9})", 3);
  auto basics = InstructionManual::LoadManual("basics/", shared.Objects());
  ASSERT_NE(basics, nullptr);
  EXPECT_EQ(basics->pages.size(), 4u);
  basics->ShowPage(3);
  // Page indices start at 0 but the title counts from 1, so index 3 reads 4/4. The title also
  // drops the slash and takes a capital.
  EXPECT_EQ(Title(*basics), "Basics (4/4)");
  EXPECT_EQ(InstructionManual::LoadManual("short/", shared.Objects())->pages.size(), 3u);

  // The wrong root types, a number held in a string and a missing key are refused, and so are
  // counts out of range: 0.5 is less than one step and 201 is too many. Converting 1e300 to an int
  // is undefined in C++, so the range has to be tested on the floating-point value first.
  for (const char* json : {"", "[1, 2]", "3", R"({"steps": "4"})", R"({"steps": 0.5})", R"({"steps": 201})",
                           R"({"steps": 1e300})", R"({"steps": -1e300})", R"({"pages": 3})"}) {
    WriteManual("broken", json, 0);
    logLines.clear();
    EXPECT_EQ(InstructionManual::LoadManual("broken/", shared.Objects()), nullptr) << json;
    ASSERT_FALSE(logLines.empty()) << json;
    // Just the last line is compared, which leaves room for other messages ahead of it.
    EXPECT_EQ(logLines.back(), "ERROR: manual 'broken/' does not contain a json with 'steps' value for max page count");
  }
  EXPECT_EQ(InstructionManual::LoadManual("nowhere/", shared.Objects()), nullptr);
}

TEST_F(InstructionManualTest, PopoutKeysAndTheirPages) {
  struct Case {
    const char* key;
    int page;
  };
  // A key is read like a leading integer: blanks and a sign may come first, reading stops at the
  // first other character, and no digits at the front give 0. A number too big for an int stops at
  // the largest one instead of wrapping.
  for (const Case& c : std::vector<Case>{
           {"7", 7}, {"7a", 7}, {"a7", 0}, {" +12", 12}, {"-3", -3}, {"", 0}, {"99999999999999", 2147483647}}) {
    EXPECT_EQ(InstructionManual::PageIndexFromKey(c.key), c.page) << c.key;
  }
  List({"basics"});
  WriteManual("basics", R"({"steps": 2, "gifPopoutPages": {"2": "Watch it"}})", 2);
  std::ifstream in(SourceDir() + "/tests/fixtures/gif/two_colour.gif", std::ios::binary);
  roots.WriteData("manuals/basics/basics_2.gif", std::string(std::istreambuf_iterator<char>(in), {}));
  auto manual = InstructionManual::LoadManual("basics/", shared.Objects());
  ASSERT_NE(manual, nullptr);
  // Loading leaves the cover showing, and the popout belongs to page 2, so nothing is built yet.
  EXPECT_EQ(manual->popout, nullptr);
  manual->ShowPage(2);
  ASSERT_NE(manual->popout, nullptr);
  EXPECT_TRUE(manual->popout->IsShown());
  EXPECT_EQ(manual->popout->tag, "manuals/basics/basics_2.gif");
  EXPECT_EQ(manual->popout->label->text, "Watch it");
  // Left of the panel, or right of it when there is no room on the left.
  EXPECT_EQ(manual->popout->position.x, 100 + 580);
  GifPopout* first = manual->popout;
  manual->ShowPage(1);
  // Leaving the page hides the popout but must not destroy it, since this pointer is used again.
  EXPECT_FALSE(first->IsShown());
  manual->ShowPage(2);
  EXPECT_EQ(manual->popout, first) << "built once, then cached";
}

TEST_F(InstructionManualTest, PagingClampsAndDisablesTheArrowAtEachEnd) {
  List({"basics"});
  WriteManual("basics", R"({"steps": 2})", 2);
  auto manual = InstructionManual::LoadManual("basics/", shared.Objects());
  manual->ShowNow();
  const ZelColor disabled = ZelColor::NewHex(0x244047);
  EXPECT_FALSE(manual->previousButton->Button()->enabled);
  EXPECT_EQ(manual->previousButton->colour.GetG(), disabled.GetG());
  EXPECT_TRUE(manual->nextButton->Button()->enabled);
  // The key is held for one frame and then let go, so it turns a single page, from 0 to 1.
  Press(KeyCode::kRight);
  Frame(*manual);
  Release(KeyCode::kRight);
  EXPECT_EQ(manual->currentPage, 1);
  // Two steps and the cover make indices 0 to 2, so 9 lands on 2 and, further down, -4 lands on 0.
  manual->ShowPage(9);
  EXPECT_EQ(manual->currentPage, 2);
  EXPECT_FALSE(manual->nextButton->Button()->enabled);
  EXPECT_EQ(manual->nextButton->colour.GetB(), disabled.GetB());
  EXPECT_TRUE(manual->previousButton->Button()->enabled);
  manual->ShowPage(-4);
  EXPECT_EQ(manual->currentPage, 0);
}

// An icon is a picture: the colour it is given must be the colour it is
// drawn in, or the disabled arrow stays white on its strip and the
// minimised panel's dark icons vanish into its light ground.
TEST_F(InstructionManualTest, IconsAreDrawnInTheColoursTheyAreGiven) {
  List({"basics"});
  WriteManual("basics", R"({"steps": 1})", 1);
  auto manual = InstructionManual::LoadManual("basics/", shared.Objects());
  manual->ShowNow();
  Frame(*manual);
  // Draws one icon by itself and returns the colour that reached the backend. Earlier records are
  // forgotten first, or the whole panel's images would be counted too. If nothing was drawn it
  // returns a default colour, so the test fails without reading an empty list.
  auto drawnColour = [this](ZelGuiElement* icon) {
    rec.backend.Forget();
    icon->DrawAll(Layer("hud"));
    const auto images = RecordsOf(DrawOp::Image);
    EXPECT_EQ(images.size(), 1u);
    return images.empty() ? ZelColor() : ZelColor(images[0].r, images[0].g, images[0].b, 1);
  };
  auto expectColour = [](const ZelColor& drawn, uint32_t hex, const char* what) {
    const ZelColor want = ZelColor::NewHex(hex);
    EXPECT_NEAR(drawn.GetR(), want.GetR(), 1e-3) << what;
    EXPECT_NEAR(drawn.GetG(), want.GetG(), 1e-3) << what;
    EXPECT_NEAR(drawn.GetB(), want.GetB(), 1e-3) << what;
  };
  expectColour(drawnColour(manual->previousButton->icon), 0x244047, "the first page's disabled arrow");
  expectColour(drawnColour(manual->nextButton->icon), 0xCACACA, "the enabled arrow");
  // With one step, page 1 is the last, so the two arrows swap colours.
  manual->ShowPage(1);
  expectColour(drawnColour(manual->previousButton->icon), 0xCACACA, "the arrow enabled again");
  expectColour(drawnColour(manual->nextButton->icon), 0x244047, "the last page's disabled arrow");

  manual->Minimize();
  expectColour(drawnColour(manual->closeButton->icon), 0x0A0A0A, "the minimised close cross");
  expectColour(drawnColour(manual->icon), 0x0A0A0A, "the minimised header icon");
  expectColour(drawnColour(manual->minimizeButton->icon), 0x0A0A0A, "the minimised restore arrow");
  manual->Maximize();
  expectColour(drawnColour(manual->closeButton->icon), 0xCACACA, "the close cross");
  expectColour(drawnColour(manual->icon), 0xCACACA, "the header icon");
}

TEST_F(InstructionManualTest, MinimisedPagesShrink) {
  List({"basics", "b", "c"});
  WriteManual("basics", R"({"steps": 1})", 1);
  auto manual = InstructionManual::LoadManual("basics/", shared.Objects());
  manual->ShowPage(1);
  manual->Minimize();
  auto* image = dynamic_cast<ZelGuiGraphic*>(manual->pages[1]);
  ASSERT_NE(image, nullptr);
  EXPECT_FLOAT_EQ(image->scale, 0.4f);
  // The step image is 100 wide, and 100 * 0.4 = 40. The panel shrinks to that same width, and the
  // title keeps just its page count.
  EXPECT_FLOAT_EQ(image->size.x, 40);
  EXPECT_EQ(manual->size.x, image->size.x);
  EXPECT_EQ(Title(*manual), "(2/2)");
  EXPECT_FALSE(manual->previousButton->IsShown());
  // The cover was not the current page when the panel was minimised, so it has to take its small
  // form on being shown.
  manual->ShowPage(0);
  auto* cover = dynamic_cast<PageWithEntries*>(manual->pages[0]);
  EXPECT_TRUE(cover->small);
  EXPECT_EQ(cover->size.x, 200);
  EXPECT_EQ(cover->size.y, 250);
  manual->Maximize();
  EXPECT_EQ(Title(*manual), "Basics (1/2)");
  EXPECT_EQ(cover->size.x, 500);
  EXPECT_EQ(manual->size.x, 580);
}

TEST_F(InstructionManualTest, TheOpenOnStartBoxFollowsItsSetting) {
  List({"a"});
  auto book = InstructionManual::Build(nullptr, shared.Objects());
  book->ShowNow();
  OpenOnStartBox& box = *book->openOnStart;
  Frame(*book);
  EXPECT_TRUE(box.checked);
  const Vector2 at = box.GetTopLeft();
  MoveMouse(at.x + box.size.x / 2, at.y + box.size.y / 2);
  // Hover, press and release each get a frame of their own, so the box sees the mouse arrive
  // before the click.
  Frame(*book);
  Press(1);
  Frame(*book);
  Release(1);
  Frame(*book);
  EXPECT_FALSE(box.checked);
  EXPECT_FALSE(settings.GetBool("open_patterns_on_start"));
  // The click has to reach the options file as well as the settings in memory, as a name, a tab
  // and the value.
  const auto saved = Files::LoadText(Options::FilePath());
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find("open_patterns_on_start\tfalse"), std::string::npos) << *saved;
  // The setting is changed behind the box's back, and one frame is enough for the box to pick it
  // up.
  settings.SetBool("open_patterns_on_start", true, false);
  Frame(*book);
  EXPECT_TRUE(box.checked);
}

}  // namespace
