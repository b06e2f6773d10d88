/*
 * Checks how a help popout takes its size from its title and gif, and what it becomes when the gif
 * cannot be used. The fixture writes gifs into the test's data, the tests pass paths to
 * GifPopout::Build, and the finished widget and the captured log are read back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiGif.h"
#include "workshop/panels/GifPopout.h"
#include "app/SharedObjects.h"

namespace {

std::string GifFixture(const std::string& name) {
  std::ifstream in(SourceDir() + "/tests/fixtures/gif/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HelpPanelsTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CopyShippedData({"gfx/menus", "gfx/unsheeted/menupanels"});
    roots.WriteData("gfx/levels/wide.gif", GifFixture("gradient.gif"));  // 128 x 128
    roots.WriteData("gfx/levels/bad.gif", "GIF89a broken");
  }
  // Searching back from position 0 can match at the start of a line and nowhere else, so ERROR
  // further along does not count.
  int Errors() const {
    int n = 0;
    for (const std::string& line : logLines) n += line.rfind("ERROR", 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(HelpPanelsTest, APopoutIsAsWideAsItsTitleOrItsGifWithTheGifCentred) {
  struct Case {
    std::string title;
    float width;
    float gifX;
  };
  // The fake font is 10 wide a character.
  for (const Case& c : std::vector<Case>{{"Hi", 140, 6}, {"A rather long title", 310, 91}, {"", 128, 0}}) {
    // The width is the larger of the gif's 128 and the text plus 120: two letters give 20 + 120 =
    // 140, nineteen give 310. Half the spare width goes left of the gif, (310 - 128) / 2 = 91.
    auto popout = GifPopout::Build(true, "levels/wide.gif", c.title, shared.Objects());
    EXPECT_EQ(popout->size.x, c.width) << c.title;
    EXPECT_EQ(popout->gif->position.x, c.gifX) << c.title;
    EXPECT_EQ(popout->body->size.y, 128);
    EXPECT_EQ(popout->tag, "levels/wide.gif");
  }
  EXPECT_EQ(Errors(), 0);
  // A manual's path is taken as it is.
  EXPECT_EQ(GifPopout::Build(false, "gfx/levels/wide.gif", "x", shared.Objects())->gif->size.x, 128);
}

TEST_F(HelpPanelsTest, ALevelsPathStaysUnderGfxAndABadGifGetsAPlainBody) {
  for (const char* path : {"../levels/wide.gif", "levels/../levels/wide.gif", "kestrel://data/gfx/levels/wide.gif",
                           "/tmp/wide.gif", "levels\\wide.gif", "levels/bad.gif", "levels/missing.gif"}) {
    // Without this, an earlier path's error would satisfy the count below.
    logLines.clear();
    auto popout = GifPopout::Build(true, path, "Hi", shared.Objects());
    EXPECT_EQ(popout->body->size.y, GifPopout::kMissingHeight) << path;
    EXPECT_EQ(popout->size.x, GifPopout::kMissingWidth) << path;
    EXPECT_GE(Errors(), 1) << path;
  }
}

TEST_F(HelpPanelsTest, HoveringThePopoutsGifTakesTheMouse) {
  auto popout = GifPopout::Build(true, "levels/wide.gif", "Hi", shared.Objects());
  MoveMouse(280 + 70, 110 + 24 + 60);
  Step([&] { popout->Update(canvas); });
  EXPECT_TRUE(Shared().cursor->IsUsed());
  // The claim on the cursor has to lapse once the mouse is elsewhere.
  MoveMouse(20, 20);
  Step([&] { popout->Update(canvas); });
  EXPECT_FALSE(Shared().cursor->IsUsed());
}

}  // namespace
