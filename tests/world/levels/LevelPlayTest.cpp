// The level inside a game: flags, its loading steps, the start position,
// the surround of the room, the debug keys and the shown text.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/Creature.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "render/sprites/PolySprite.h"
#include "world/levels/PlayFixture.h"

namespace {

using LevelPlayTest = playtest::PlayTest;

TEST_F(LevelPlayTest, FourteenFlagsStartTrueAndNoOthers) {
  Level level(shared.Objects());
  level.SetDefaultFlags();
  for (const char* flag : {"can_toggle_live", "can_drag", "creature_at_start", "creature_on_pause",
                           "creature_is_hatched", "creature_death", "free_camera", "egg_laying", "egg_babies",
                           "edit_brain", "edit_limbs", "file_save", "file_load", "no_creature_labels"}) {
    EXPECT_TRUE(level.GetFlag(flag)) << flag;
  }
  EXPECT_EQ(level.flags.size(), 14u);
  EXPECT_FALSE(level.GetFlag("creature_labels"));
}

TEST_F(LevelPlayTest, InitializeRunsOnceAtStepTwoAndNeverAsAnEvent) {
  Play(playtest::LevelText("level.print(\"init ran\");"));
  TheLevel().RunScriptEvent(Level::kInitialize, "");
  EXPECT_EQ(Logged("init ran"), 0);
  EXPECT_EQ(Logged("ERROR: only updateloading() should call the initialize script!"), 1);
  // Without a game window around it: eleven calls, the room missing.
  shared.SetGameWindow(nullptr);
  Level& level = TheLevel();
  for (int call = 1; call <= 11; ++call) {
    EXPECT_FALSE(level.Loaded()) << call;
    level.UpdateLoading();
    EXPECT_EQ(Logged("init ran"), call >= 3 ? 1 : 0) << call;
  }
  EXPECT_TRUE(level.Loaded());
  EXPECT_EQ(level.LoadingStep(), 11);
  EXPECT_EQ(Logged("ERROR: level has no room"), 1);
  EXPECT_EQ(level.StartPosition().ToString(true), "0, 0");
}

TEST_F(LevelPlayTest, TheStartIsTheMarkerOrAPlacedPointOrTheRoomCentre) {
  const struct {
    const char* marker;
    bool placed;
    const char* start;
  } cases[] = {
      {"", false, "500, 300"},
      {"start", false, "120, 80"},
      {"", true, "64, 32"},
  };
  for (const auto& c : cases) {
    Play(playtest::LevelText(""));
    LoadToDish();
    BuildRoomInto(20, 12);
    window->room->rockCells.clear();  // the points would lie in its rock, which moves a start
    window->room->SetMarker("start", Vector2(120, 80));
    TheLevel().startMarker = c.marker;
    if (c.placed) {
      TheLevel().SetStartPosition(Vector2(64, 32));
    }
    LoadRest();
    EXPECT_EQ(TheLevel().StartPosition().ToString(true), c.start) << c.marker;
    EXPECT_EQ(window->Player()->GetPosition().ToString(true), c.start) << c.marker;
  }
}

// A start beyond the room's edge would leave the creature in the rock
// behind the border for good, a missing marker's (0, 0) in the rock of the
// corner, and one on a rock cell inside it: it starts at the open water
// nearest that start, said once (the missing marker's own line aside). One
// on the edge of a room whose border is open water stays.
TEST_F(LevelPlayTest, AStartOutsideTheRoomFallsBackToTheNearestOpenWater) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* marker;
    Vector2 at;
    Vector2 toward;     // the point nearest which it starts
    const char* error;  // null: no such line, and the start is kept
    bool enclosed = true;
  } cases[] = {
      {"far", Vector2(5000, 300), Vector2(1000, 300),
       "ERROR: the start 'far' at 5000, 300 lies outside the room, which spans 0, 0 to 1000, 600; the creature starts "
       "at "},
      {"far", Vector2(300, -1), Vector2(300, 0),
       "ERROR: the start 'far' at 300, -1 lies outside the room, which spans 0, 0 to 1000, 600; the creature starts "
       "at "},
      {"", Vector2(-7e9f, 3e30f), Vector2(0, 600), "ERROR: the start at "},
      {"", Vector2(nan, 100), Vector2(500, 300), "ERROR: the start at "},
      {"nowhere", Vector2(300, 300), Vector2(0, 0),
       "ERROR: the start 'nowhere' is not a marker of the room; the creature starts at "},
      {"far", Vector2(1000, 600), Vector2(), nullptr, false},
      {"far", Vector2(1000, 600), Vector2(1000, 600),
       "ERROR: the start 'far' at 1000, 600 lies in the rock; the creature starts at "},
      {"far", Vector2(10, 300), Vector2(10, 300),
       "ERROR: the start 'far' at 10, 300 lies in the rock; the creature starts at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.ToString(true));
    logLines.clear();
    Play(playtest::LevelText(""));
    LoadToDish();
    BuildRoomInto(20, 12, c.enclosed);
    window->room->SetMarker("far", c.at);
    TheLevel().startMarker = c.marker;
    if (*c.marker == '\0') TheLevel().SetStartPosition(c.at);
    LoadRest();
    const Vector2 start = TheLevel().StartPosition();
    EXPECT_EQ(window->Player()->GetPosition().ToString(true), start.ToString(true));
    EXPECT_EQ(Logged("; the creature starts at "), c.error ? 1 : 0);
    if (!c.error) {
      EXPECT_EQ(start.ToString(true), c.at.ToString(true));
      continue;
    }
    EXPECT_EQ(Logged(c.error), 1);
    EXPECT_EQ(Logged(" instead"), 1);
    // The site of an open cell, none nearer the start's edge point.
    const VoronoiPolygon* home = nullptr;
    float nearest = 1e30f;
    for (const VoronoiPolygon* cell : description->cells) {
      if (cell->fill) continue;
      if (cell->site.Equals(start)) home = cell;
      nearest = std::min(nearest, Vector2::DistanceBetween(cell->site, c.toward));
    }
    ASSERT_NE(home, nullptr) << start.ToString(true);
    EXPECT_TRUE(home->ContainsPoint(start));
    EXPECT_FLOAT_EQ(Vector2::DistanceBetween(start, c.toward), nearest);
  }
}

TEST_F(LevelPlayTest, AnEnclosedRoomGetsFourBorderBlocks) {
  for (bool enclosed : {true, false}) {
    logLines.clear();
    Play(playtest::LevelText(""));
    LoadToDish();
    BuildRoomInto(20, 12, enclosed);
    window->room->enclosed = enclosed;
    const size_t before = window->room->staticSprites.size();
    LoadRest();
    const size_t added = window->room->staticSprites.size() - before;
    EXPECT_EQ(Logged("ENCLOSING LEVEL 20 , 12"), enclosed ? 1 : 0);
    ASSERT_EQ(added, enclosed ? 4u : 0u);
    for (size_t i = before; i < window->room->staticSprites.size(); ++i) {
      ZelSprite& sprite = *window->room->staticSprites[i];
      EXPECT_EQ(sprite.layer, window->Zel()->FindLayer("static_forefront"));
      EXPECT_EQ(sprite.color.ToHex(), ZelColor::NewHex(0x4F3F2C).ToHex());
    }
  }
}

TEST_F(LevelPlayTest, DebugKeysCompleteOnceAndShowTheFrameRateWhileHeld) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  Press(KeyCode::kShift);
  Hit(34);
  Hit(34);
  Release(KeyCode::kShift);
  EXPECT_TRUE(level.IsComplete());
  EXPECT_EQ(Logged("level complete"), 1);
  for (int key : {188, KeyCode::kFullStop}) {
    Press(key);
    Tick();
    EXPECT_TRUE(level.NumberLabel()->IsShown()) << key;
    Release(key);
    Tick();
    EXPECT_FALSE(level.NumberLabel()->IsShown()) << key;
  }
}

TEST_F(LevelPlayTest, AShownTextStaysFiveSecondsAfterTheLastShow) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  level.ShowText("first");
  Tick(180);  // 2880 ms
  level.ShowText("second");
  EXPECT_EQ(Logged("Show: second"), 1);
  Tick(310);  // 4960 ms
  EXPECT_TRUE(level.ShowTextLabel()->IsShown());
  EXPECT_EQ(level.ShowTextLabel()->text, "second");
  Tick(4);
  EXPECT_FALSE(level.ShowTextLabel()->IsShown());
}

}  // namespace
