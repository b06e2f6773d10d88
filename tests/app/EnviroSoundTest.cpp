/*
 * Drives the controller that gives placed sounds a level by their distance from the view and a
 * mixer channel while they can be heard. Each Update reads the listener, works out level and fade
 * per sound, and starts, shares or stops channels from 12 upwards on the fake. Channels belong to
 * the sound groups, which take a stopped one back only in UpdateSoundChannels. The fixture's
 * Updates leaves that call out, so a test that wants a channel used again makes it by hand.
 */
#include <gtest/gtest.h>

#include "FakeSoundChannels.h"
#include "app/sound/EnviroSound.h"
#include "app/sound/SoundGroup.h"
#include "support/TestServices.h"

namespace {

class EnviroSoundTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    CreateSoundGroups();
    // The callback reads the fixture's fields at each call, so a test moves the view or takes it
    // away by assigning view or hasView between updates.
    controller.listener = [this]() -> std::optional<Vector2> {
      if (!hasView) return std::nullopt;
      return view;
    };
    // Eight distinct recordings are needed to go past the seven channels, 12 to 18. The files are
    // declared before loading because the fake's LoadSample gives 0 for a path it does not know.
    for (int i = 0; i < 9; ++i) {
      std::string path = "sfx/environmental/loop" + std::to_string(i) + ".ogg";
      fake.AddFile(path);
      recordings.push_back(LoadSoundAsset(path));
    }
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) controller.Update();
  }

  FakeSoundChannels fake;
  EnviroSoundController controller{TestServices::Objects()};
  std::vector<SoundRef> recordings;
  Vector2 view{0, 0};
  bool hasView = true;
};

TEST_F(EnviroSoundTest, SoundsOfOneRecordingShareAChannelAtTheLoudestVolume) {
  std::vector<EnviroSoundRef> currents;
  // The offsets run from 100 to 280. The farthest has a fast distance of 280 x 1007 / 1024, about
  // 275, which is 0.61 of the range 450 and so still at full level.
  for (int i = 0; i < 10; ++i) {
    currents.push_back(controller.Add(recordings[0], {static_cast<float>(100 + 20 * i), 0}, 450));
  }
  Updates(1);
  for (const auto& s : currents) EXPECT_EQ(s->channel, 12);
  EXPECT_EQ(fake.channels[12].starts, 1);
  EXPECT_TRUE(fake.channels[12].loop);
  // Uses count because indexing the map would create the very entry it looks for.
  EXPECT_FALSE(fake.channels.count(13));
  Updates(400);
  for (const auto& s : currents) EXPECT_EQ(s->fade, 1.0f);
  // Every section within 0.66 of its range: full volume.
  EXPECT_FLOAT_EQ(fake.channels[12].volume, 1.0f);
  // Move the view left so the nearest section (x = 100) sits at 0.83 of its
  // range and the others farther.
  view = {100.0f - 0.83f * 450.0f * 1024.0f / 1007.0f, 0};
  Updates(1);
  // The level falls from 1 at 0.66 of the range to 0 at the full range: (1 - 0.83) / (1 - 0.66) =
  // 0.5. The farthest section is now out of range, yet the shared channel plays on at the level of
  // the nearest.
  EXPECT_NEAR(currents[0]->level, 0.5f, 0.0001f);
  EXPECT_LT(currents[9]->level, currents[0]->level);
  EXPECT_NEAR(fake.channels[12].volume, 0.5f, 0.0001f);
}

TEST_F(EnviroSoundTest, LevelFollowsDistanceAndTheChannelGoesAtTheRange) {
  struct Case {
    float share;  // distance as a share of the range
    float level;
    bool keepsChannel;
  };
  const Case cases[] = {{0.0f, 1.0f, true}, {0.66f, 1.0f, true}, {0.83f, 0.5f, true}, {1.0f, 0.0f, false}};
  for (const Case& c : cases) {
    EnviroSoundController room{TestServices::Objects()};
    room.listener = [] { return std::optional<Vector2>(Vector2{0, 0}); };
    // Along one axis the fast distance is 1007/1024 of the offset.
    auto s = room.Add(recordings[1], {c.share * 400.0f * 1024.0f / 1007.0f, 0}, 400);
    room.Update();
    // The level holds the distance alone: it is already 1 after one update, when the fade has only
    // reached 0.05.
    EXPECT_NEAR(s->level, c.level, 0.0001f) << c.share;
    EXPECT_EQ(s->channel != -1, c.keepsChannel) << c.share;
    room.RemoveAll();
    // A stopped channel is freed only by UpdateSoundChannels, which this loop does not call, so
    // the groups are rebuilt to give the next case unused channels.
    ClearSoundGroups();
    CreateSoundGroups();
  }
}

TEST_F(EnviroSoundTest, FadeInTakesAboutThreeSecondsAtSixtyUpdates) {
  auto s = controller.Add(recordings[0], {0, 0}, 450);
  Updates(1);
  EXPECT_NEAR(s->fade, 0.05f, 1e-6) << "5 % of the way per update at 60 per second";
  // Each update closes 5 % of what is left, so after 121 updates 0.95^121, about 0.002, is
  // missing. After 221 about 0.00001 would still be missing, so the exact 1 below needs the fade
  // to snap to its end.
  Updates(120);
  EXPECT_LT(s->fade, 1.0f);
  EXPECT_GT(s->fade, 0.99f);
  Updates(100);
  EXPECT_EQ(s->fade, 1.0f);
}

TEST_F(EnviroSoundTest, EighthRecordingWaitsForAFreeChannel) {
  std::vector<EnviroSoundRef> placed;
  for (int i = 0; i < 8; ++i) placed.push_back(controller.Add(recordings[i], {0, 0}, 450));
  Updates(1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(placed[i]->channel, 12 + i);
  EXPECT_EQ(placed[7]->channel, -1);
  placed[2]->removed = true;
  // This update stops channel 14 and drops the removed sound from the list, but the group still
  // counts the channel as taken, so the eighth recording goes on waiting.
  Updates(1);
  EXPECT_EQ(placed[2]->channel, -1);
  EXPECT_EQ(fake.State(14), ISoundChannels::kStopped);
  EXPECT_EQ(placed[7]->channel, -1) << "the group frees the channel at its own update";
  UpdateSoundChannels();
  Updates(1);
  EXPECT_EQ(placed[7]->channel, 14);
  EXPECT_EQ(controller.sounds.size(), 7u);
}

TEST_F(EnviroSoundTest, ReleasedChannelIsSilencedEveryUpdateAndNoOtherTouched) {
  auto near = controller.Add(recordings[0], {0, 0}, 450);
  auto far = controller.Add(recordings[1], {0, 100}, 450);
  Updates(50);
  near->active = false;
  Updates(100);
  EXPECT_EQ(near->channel, -1);
  EXPECT_EQ(fake.channels[12].stops, 1);
  EXPECT_EQ(fake.State(13), ISoundChannels::kPlaying);
  // Raises the volume behind the controller's back; only a fresh write of 0 in the next update can
  // bring it down again.
  fake.channels[12].volume = 0.7f;
  Updates(1);
  EXPECT_EQ(fake.channels[12].volume, 0.0f);
  EXPECT_GT(fake.channels[13].volume, 0.0f);
  EXPECT_EQ(fake.channels[12].stops, 1) << "stopped once, when its last sound left";
}

TEST_F(EnviroSoundTest, WithoutAViewEverySoundStaysSilent) {
  hasView = false;
  auto s = controller.Add(recordings[0], {0, 0}, 450);
  Updates(3);
  EXPECT_EQ(s->channel, -1);
  // Nearly every call on the fake creates a map entry, so an empty map shows that no channel was
  // played, stopped or given a volume.
  EXPECT_TRUE(fake.channels.empty());
  hasView = true;
  Updates(3);
  EXPECT_EQ(s->channel, 12);
  hasView = false;  // the play mode went away
  // Losing the view takes the channel away within one update, without waiting for a fade.
  Updates(1);
  EXPECT_EQ(s->channel, -1);
  EXPECT_EQ(fake.State(12), ISoundChannels::kStopped);
  EnviroSoundController bare{TestServices::Objects()};  // no listener installed at all
  bare.Add(recordings[3], {0, 0}, 450);
  bare.Update();
  EXPECT_EQ(bare.sounds[0]->channel, -1);
}

TEST_F(EnviroSoundTest, RemoveAllKeepsTheSoundsForLater) {
  controller.Add(recordings[0], {0, 0}, 450);
  controller.Add(recordings[0], {5, 0}, 450);
  Updates(2);
  controller.RemoveAll();
  EXPECT_EQ(fake.State(12), ISoundChannels::kStopped);
  ASSERT_EQ(controller.sounds.size(), 2u) << "the sounds stay in the room";
  for (const auto& s : controller.sounds) EXPECT_EQ(s->channel, -1);
  // RemoveAll only stops the channel; it has to be freed here before the next update can take 12
  // again.
  UpdateSoundChannels();
  Updates(1);
  for (const auto& s : controller.sounds) EXPECT_EQ(s->channel, 12);
}

}  // namespace
