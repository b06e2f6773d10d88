// What modules keep for the game belongs to the AppState that is current
// when they first need it, and goes with it.
#include <gtest/gtest.h>

#include <vector>

#include "app/AppState.h"
#include "app/Assets.h"
#include "app/FakeSoundChannels.h"
#include "app/Key.h"
#include "app/SoundChannels.h"
#include "app/SoundGroups.h"

TEST(AppState, ModulesKeepTheirStateInTheCurrentAppStateAndLoseItWithIt) {
  AppState outer;
  CreateSoundGroup("outer", 1, 2);
  Key::SetOwner("outer panel");
  StoreTextAsset("notes.txt", "outer text");
  FakeSoundChannels outerChannels;
  SetSoundChannels(&outerChannels);
  {
    AppState inner;
    EXPECT_FALSE(GetSoundGroupChannels("outer"));
    EXPECT_EQ(Key::Owner(), "");
    EXPECT_NE(&SoundChannels(), &outerChannels);
    CreateSoundGroup("inner", 3, 3);
    Key::SetOwner("inner panel");
    StoreTextAsset("notes.txt", "inner text");
    EXPECT_EQ(LoadTextAsset("notes.txt"), "inner text");
    FakeSoundChannels innerChannels;
    SetSoundChannels(&innerChannels);
    EXPECT_EQ(&SoundChannels(), &innerChannels);
  }
  // The inner state went, with the fake it held: the outer's are back.
  EXPECT_EQ(GetSoundGroupChannels("outer"), (std::vector<int>{1, 2}));
  EXPECT_FALSE(GetSoundGroupChannels("inner"));
  EXPECT_EQ(Key::Owner(), "outer panel");
  EXPECT_EQ(LoadTextAsset("notes.txt"), "outer text");
  EXPECT_EQ(&SoundChannels(), &outerChannels);
}

namespace {
std::vector<int>* gone = nullptr;

// Stand-ins for two modules' state, in slots the application layer's own
// code never fills.
struct FirstState {
  static constexpr SharedSlot kSlot = SharedSlot::kNameRefusals;
  int id = 1;
  ~FirstState() { gone->push_back(id); }
};
struct SecondState {
  static constexpr SharedSlot kSlot = SharedSlot::kManualList;
  int id = 2;
  ~SecondState() { gone->push_back(id); }
};
struct ClaimsFirstSlot {
  static constexpr SharedSlot kSlot = SharedSlot::kNameRefusals;
};
}  // namespace

TEST(AppState, SlotsAreMadeOnceAndGoNewestFirst) {
  std::vector<int> order;
  gone = &order;
  {
    AppState state;
    state.Owned<SecondState>().id = 20;
    state.Owned<FirstState>().id = 10;
    EXPECT_EQ(state.Owned<SecondState>().id, 20);  // the same one again
  }
  EXPECT_EQ(order, (std::vector<int>{10, 20}));
  gone = nullptr;
}

TEST(AppStateDeathTest, TwoKindsOfStateInOneSlotEndTheGame) {
  EXPECT_EXIT(
      {
        std::vector<int> order;
        gone = &order;
        AppState state;
        state.Owned<FirstState>();
        state.Owned<ClaimsFirstSlot>();
      },
      ::testing::ExitedWithCode(255), "");
}
