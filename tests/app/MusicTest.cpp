/*
 * Drives the music state through requests and updates, and reads back from a fake sound layer
 * which files were started. Switch only notes a wanted file; Update fades the current one out,
 * starts the new one and brings the level back up, so nothing plays until Update runs.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeSoundChannels.h"
#include "app/sound/Music.h"

namespace {

class MusicTest : public ::testing::Test {
 protected:
  FakeSoundChannels fake;
  MusicState music;
};

TEST_F(MusicTest, FirstRequestPlaysInTheFirstUpdate) {
  LogCapture log;
  music.Switch("sfx/Uluru_underwater.ogg");
  music.Update();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"sfx/Uluru_underwater.ogg"});
  EXPECT_EQ(music.currentMusic, "sfx/Uluru_underwater.ogg");
  EXPECT_TRUE(music.nextMusic.empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"playing music file : 'sfx/Uluru_underwater.ogg'"});
}

TEST_F(MusicTest, ChangeFromFullLevelHappensInThe89thUpdate) {
  // Starting from full level with a file already current forces the fade-out that a first request
  // does not need.
  music.musicFadeLevel = 1.0f;
  music.currentMusic = "a.ogg";
  music.Switch("b.ogg");
  for (int update = 1; update <= 88; ++update) {
    music.Update();
    ASSERT_TRUE(fake.musicPlayed.empty()) << update;
  }
  music.Update();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"b.ogg"});
  for (int i = 0; i < 200; ++i) music.Update();
  EXPECT_EQ(music.musicFadeLevel, 1.0f) << "recovers and snaps to 1";
}

TEST_F(MusicTest, RequestsWhilePendingOrForTheSameFileAreDropped) {
  LogCapture log;
  music.Switch("one.ogg");
  // Dropped because one.ogg is still waiting; the later repeat of one.ogg is dropped because it is
  // already current.
  music.Switch("two.ogg");
  music.Update();
  music.Switch("one.ogg");
  music.Update();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"one.ogg"});
  EXPECT_EQ(log.lines, std::vector<std::string>{"playing music file : 'one.ogg'"});
}

TEST_F(MusicTest, UnsafePathIsRefused) {
  LogCapture log;
  music.Switch("../../home/music.ogg");
  music.Update();
  EXPECT_TRUE(fake.musicPlayed.empty());
  EXPECT_TRUE(music.nextMusic.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("ERROR", 0), 0u);
}

}  // namespace
