#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeSoundChannels.h"
#include "app/Music.h"

namespace {

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    currentMusic.clear();
    nextMusic.clear();
    musicFadeLevel = 0.0f;
  }
  FakeSoundChannels fake;
};

TEST_F(MusicTest, FirstRequestPlaysInTheFirstUpdate) {
  LogCapture log;
  SwitchMusic("sfx/Uluru_underwater.ogg");
  UpdateMusic();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"sfx/Uluru_underwater.ogg"});
  EXPECT_EQ(currentMusic, "sfx/Uluru_underwater.ogg");
  EXPECT_TRUE(nextMusic.empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"playing music file : 'sfx/Uluru_underwater.ogg'"});
}

TEST_F(MusicTest, ChangeFromFullLevelHappensInThe89thUpdate) {
  musicFadeLevel = 1.0f;
  currentMusic = "a.ogg";
  SwitchMusic("b.ogg");
  for (int update = 1; update <= 88; ++update) {
    UpdateMusic();
    ASSERT_TRUE(fake.musicPlayed.empty()) << update;
  }
  UpdateMusic();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"b.ogg"});
  for (int i = 0; i < 200; ++i) UpdateMusic();
  EXPECT_EQ(musicFadeLevel, 1.0f) << "recovers and snaps to 1";
}

TEST_F(MusicTest, RequestsWhilePendingOrForTheSameFileAreDropped) {
  LogCapture log;
  SwitchMusic("one.ogg");
  SwitchMusic("two.ogg");
  UpdateMusic();
  SwitchMusic("one.ogg");
  UpdateMusic();
  EXPECT_EQ(fake.musicPlayed, std::vector<std::string>{"one.ogg"});
  EXPECT_EQ(log.lines, std::vector<std::string>{"playing music file : 'one.ogg'"});
}

TEST_F(MusicTest, UnsafePathIsRefused) {
  LogCapture log;
  SwitchMusic("../../home/music.ogg");
  UpdateMusic();
  EXPECT_TRUE(fake.musicPlayed.empty());
  EXPECT_TRUE(nextMusic.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("ERROR", 0), 0u);
}

}  // namespace
