// Leaving the game from a load-only creature file window (opened while live,
// or where the level turns saving off) goes through the game window's own
// leave: a design that leaving would lose is warned of before the game ends.
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "sharing/FileModal.h"
#include "sharing/FileWindowTestKit.h"
#include "world/levels/PlayFixture.h"

namespace {

class LoadOnlyLeaveTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    filetest::WriteFileWindowPictures(roots);
  }
};

TEST_F(LoadOnlyLeaveTest, YesEndsTheGameOnlyAfterTheWarningForAnUnsavedDesign) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "unsaved design" : "nothing to lose");
    PlayInRoom(playtest::LevelText(""));
    TheLevel().flags["file_save"] = false;
    window->MarkDesignKept();
    if (changed) AddUnsavedStep();
    FileWindowOnMode files(shared.Objects());
    files.window.Build();
    files.Open("creatures/", "", true, ".json", FileListSource::kBoth);
    window->ActivateModal(&files);
    logLines.clear();
    Hit(KeyCode::kEscape);
    Tick();
    ASSERT_TRUE(files.window.confirmation.active);
    files.window.confirmation.Answer(true);
    Tick(2);
    EXPECT_FALSE(files.window.active);
    ExpectLeftOrWarned(changed);
  }
}

}  // namespace
