/*
 * Sound groups share out the playback channels, and these tests pin the rules against fake
 * channels that count starts, stops and loads. A group covers a range of channels; playing in it
 * takes the first free one and returns its number, or -1 when nothing is played. A channel stays
 * listed in channelSounds after its sound has ended or been stopped, until UpdateSoundChannels
 * frees it. The sound cache and the groups outlive a single call, so SetUp clears both before it
 * creates the standard groups.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeSoundChannels.h"
#include "app/sound/SoundGroup.h"
#include "support/TestServices.h"

namespace {

class SoundGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSoundCache();
    ClearSoundGroups();
    CreateSoundGroups();
    // The tests rely on sfx/missing.ogg not being among the files added here, so that loading it
    // fails.
    fake.AddFile("sfx/ui/click_hover.ogg");
    fake.AddFile("sfx/ui/click_select.ogg");
    fake.AddFile("sfx/voice.ogg");
  }
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  FakeSoundChannels fake;
};

TEST_F(SoundGroupsTest, GroupsCoverTheirChannels) {
  struct Case {
    const char* name;
    std::vector<int> channels;
  };
  const Case cases[] = {{"buttons", {0, 1}},
                        {"gui", {2, 3}},
                        {"brain", {4}},
                        {"lines", {5}},
                        {"biology", {6, 7, 8, 9, 10, 11}},
                        {"environment", {12, 13, 14, 15, 16, 17, 18}}};
  for (const Case& c : cases) EXPECT_EQ(GetSoundGroupChannels(c.name), c.channels) << c.name;
  EXPECT_FALSE(GetSoundGroupChannels("nope").has_value());
}

TEST_F(SoundGroupsTest, ChannelRangesAreClamped) {
  struct Case {
    int first, last;
    int wantFirst, wantLast;
  };
  // Channel numbers run from 0 to 32 inclusive. Both ends are brought into that range and last is
  // never below first: {40, 50} becomes 32 to 32, {6, 2} becomes 6 to 6 and {-3, 1} becomes 0 to
  // 1.
  const Case cases[] = {{40, 50, 32, 32}, {6, 2, 6, 6}, {7, -1, 7, 7}, {-3, 1, 0, 1}, {30, 99, 30, 32}};
  for (const Case& c : cases) {
    // Creating a group under a name already in use replaces its range, which lets every case reuse
    // "t".
    CreateSoundGroup("t", c.first, c.last);
    SoundGroup* g = FindSoundGroup("t");
    EXPECT_EQ(g->firstChannel, c.wantFirst) << c.first << " " << c.last;
    EXPECT_EQ(g->lastChannel, c.wantLast) << c.first << " " << c.last;
    EXPECT_EQ(g->volume, 1.0f);
  }
}

TEST_F(SoundGroupsTest, FullGroupRefusesOrForcesOntoItsFirstChannel) {
  EXPECT_EQ(PlaySoundInGroup("sfx/ui/click_hover.ogg", "buttons", false, false, 1), 0);
  EXPECT_EQ(PlaySoundInGroup("sfx/ui/click_select.ogg", "buttons", false, false, 1), 1);
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "buttons", false, false, 1), -1);
  EXPECT_EQ(fake.channels[0].starts, 1);
  // Both channels are still taken. With both flags set the call takes over channel 0 instead of
  // returning -1, and the new sound loops.
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "buttons", true, true, 1), 0);
  EXPECT_EQ(fake.channels[0].starts, 2);
  EXPECT_EQ(fake.channels[0].stops, 1) << "the forced sound cuts off what played";
  EXPECT_EQ(fake.channels[0].sample, fake.files["sfx/voice.ogg"]);
  EXPECT_TRUE(fake.channels[0].loop);
}

TEST_F(SoundGroupsTest, EndedSoundBlocksItsChannelUntilTheUpdate) {
  PlaySoundInGroup("sfx/ui/click_hover.ogg", "buttons", false, false, 1);
  PlaySoundInGroup("sfx/ui/click_hover.ogg", "buttons", false, false, 1);
  fake.End(0);
  // Channel 0 is silent by now but still listed in the group, and channel 1 is playing, so the
  // group counts as full.
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "buttons", false, false, 1), -1);
  UpdateSoundChannels();
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "buttons", false, false, 1), 0);
}

TEST_F(SoundGroupsTest, PausedChannelStaysBusy) {
  PlaySoundInGroup("sfx/voice.ogg", "lines", false, false, 1);
  fake.Pause(5);
  // The update frees stopped channels only. Channel 5 is the sole channel of "lines", so while it
  // is paused the group has nothing to offer.
  UpdateSoundChannels();
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "lines", false, false, 1), -1);
}

TEST_F(SoundGroupsTest, VolumeIsFixedWhenASoundStarts) {
  PlaySoundInGroup("sfx/voice.ogg", "gui", false, false, 1);
  // This one call must reach all six groups, whereas the later call naming "lines" must leave
  // "gui" at 0.5.
  SetSoundGroupVolume(0.5f, "");
  for (const char* g : {"buttons", "gui", "brain", "lines", "biology", "environment"}) {
    EXPECT_EQ(FindSoundGroup(g)->volume, 0.5f) << g;
  }
  EXPECT_EQ(fake.channels[2].volume, 1.0f) << "a playing sound keeps its volume";
  PlaySoundInGroup("sfx/voice.ogg", "biology", false, false, 0.8f);
  // The volume of the call is multiplied by that of the group: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(fake.channels[6].volume, 0.4f);
  SetSoundGroupVolume(0.25f, "lines");
  EXPECT_EQ(FindSoundGroup("lines")->volume, 0.25f);
  EXPECT_EQ(FindSoundGroup("gui")->volume, 0.5f);
}

TEST_F(SoundGroupsTest, StoppingAGroupLeavesTheOthersPlaying) {
  PlaySoundInGroup("sfx/voice.ogg", "lines", false, false, 1);
  PlaySoundInGroup("sfx/voice.ogg", "gui", false, false, 1);
  StopSoundGroup("lines");
  EXPECT_EQ(fake.State(5), ISoundChannels::kStopped);
  EXPECT_EQ(fake.State(2), ISoundChannels::kPlaying);
  EXPECT_TRUE(FindSoundGroup("lines")->channelSounds.count(5)) << "freed at the next update";
  UpdateSoundChannels();
  EXPECT_FALSE(FindSoundGroup("lines")->channelSounds.count(5));
}

TEST_F(SoundGroupsTest, MissingOrRefusedSoundsPlayNothing) {
  LogCapture log;
  EXPECT_EQ(PlaySoundInGroup("sfx/missing.ogg", "buttons", false, false, 1), -1);
  EXPECT_EQ(PlaySoundInGroup("sfx/missing.ogg", "buttons", false, false, 1), -1);
  EXPECT_EQ(PlaySampleInGroup(nullptr, "buttons", false, true, 1), -1);
  // The sample is loaded before the group is looked up, which is why voice.ogg appears in the log
  // and in the load count although nothing plays.
  EXPECT_EQ(PlaySoundInGroup("sfx/voice.ogg", "no_such_group", false, true, 1), -1);
  for (const char* bad : {"../secret.ogg", "/etc/passwd", "sfx//x.ogg", "sfx/.hidden", "sfx\\x.ogg", ""}) {
    EXPECT_EQ(PlaySoundInGroup(bad, "buttons", false, true, 1), -1) << bad;
  }
  // The fake may hold no channel entry yet, so emptiness is tested before indexing.
  EXPECT_TRUE(fake.channels.empty() || fake.channels[0].starts == 0);
  std::vector<std::string> want = {"loading sfx : 'sfx/missing.ogg'", "  >>> FAILURE!",
                                   "loading sfx : 'sfx/voice.ogg'"};
  ASSERT_GE(log.lines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + 3), want);
  // The failed load accounts for two lines and voice.ogg for one. The second try at the missing
  // file, the null sample and the unknown group add none.
  EXPECT_EQ(log.lines.size(), 3u + 6u) << "each refused path gives one ERROR line";
  for (size_t i = 3; i < log.lines.size(); ++i) EXPECT_EQ(log.lines[i].rfind("ERROR: refused sound path", 0), 0u);
  EXPECT_EQ(fake.loads, 2) << "a failure is remembered; refused paths are never read";
}

TEST_F(SoundGroupsTest, CachedSoundLoadsOnce) {
  SoundRef a = LoadSoundAsset("sfx/voice.ogg");
  SoundRef b = LoadSoundAsset("sfx/voice.ogg");
  EXPECT_EQ(a, b);
  EXPECT_EQ(fake.loads, 1);
}

}  // namespace
