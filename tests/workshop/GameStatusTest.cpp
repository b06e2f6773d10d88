// The game status HUD and the creature drag tool on a headless game window:
// the calorie gauge's timers, easing, drain and angles; the creatures' name
// labels; reaching, grabbing and pulling with the beam; and held bodies that
// die under the tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/AppTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "render/DrawPrimitives.h"
#include "support/TestSupport.h"
#include "world/DishCamera.h"
#include "world/GameStatusHooks.h"
#include "world/items/ItemTypes.h"
#include "world/levels/PlayFixture.h"
#include "workshop/hud/GameStatus.h"
#include "app/SharedObjects.h"

namespace {

using playtest::LevelText;

constexpr float kPi = 3.14159265f;

class GameStatusTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CopyShippedData({"gfx/controls", "gfx/creatureinfo"});
    InstallGameStatus();
  }
  void TearDown() override {
    PlayTest::TearDown();
    SetGameStatusMaker(nullptr);
  }
  // A game in a room, live on a level that lets the player drag; the
  // creature stays a creature unless `hatched` is false.
  void PlayLive(bool hatched = true) {
    PlayInRoom(LevelText(""));
    Level& level = TheLevel();
    level.flags["can_toggle_live"] = true;
    level.flags["can_drag"] = true;
    level.flags["creature_is_hatched"] = hatched;
    window->SetLive(true);
    window->dish->physics->world->SetGravity(b2Vec2(0, 0));
  }
  GameStatus& Status() { return static_cast<GameStatus&>(*window->status); }
  CreatureDragTool& Tool() { return Status().dragTool; }
  ZelCanvas& Zel() { return *window->Zel(); }
  // The pointer over a point of the layer "main".
  void PointAt(const Vector2& p) {
    const Vec2f screen = Zel().LayerToScreen(Vec2f{p.x, p.y}, *Zel().FindLayer("main"));
    MoveMouse(screen.x, screen.y);
  }
  // One update of the tool alone (the dish stands still).
  void UpdateTool() {
    Step([&] { Tool().Update(window->dish.get(), Zel()); });
  }
  void Click(bool down) {
    if (down) {
      Press();
    } else {
      Release();
    }
    UpdateTool();
  }
  Vector2 Core() { return window->Player()->baseBranch->GetPosition(); }
};

// --- Calorie gauge -----------------------------------------------------------

TEST_F(GameStatusTest, CalorieGaugeShowsChangesEasesTheTextAndDrainsAfterAPause) {
  PlayInRoom(LevelText(""));
  Creature& creature = *window->Player();
  CalorieBar& bar = Status().calorieBar;
  ASSERT_FLOAT_EQ(Shared().timeKeeper->frameScale, 0.5f);
  creature.calories = 100;
  bar.Reset(&creature);
  auto update = [&](bool live) { Step([&] { bar.Update(&creature, live, Zel()); }); };

  // Editing hides it; going live without a change does not show it.
  update(false);
  for (int i = 0; i < 5; ++i) update(true);
  EXPECT_FALSE(bar.fader.IsShown());
  EXPECT_EQ(bar.fader.GetAlpha(), 0.0f);

  // A sudden loss: shown from the next update, the text counting toward the
  // new value by a tenth of the rest each update, halves going up.
  creature.calories = 80;
  update(true);
  EXPECT_FALSE(bar.fader.IsShown());
  update(true);
  EXPECT_TRUE(bar.fader.IsShown());
  EXPECT_EQ(bar.numberText->text, "8 calories");
  update(true);
  EXPECT_EQ(bar.numberText->text, "15 calories");  // 15.2
  update(true);
  EXPECT_EQ(bar.numberText->text, "22 calories");  // 21.68
  EXPECT_FLOAT_EQ(bar.shownCalories, 100.0f);

  // The red part shrinks by 1.25 per update once the settle timer, restarted
  // when the change was seen, has run its 1.5 s.
  int sinceChange = 3;
  while (bar.shownCalories == 100.0f && sinceChange < 200) update(true), ++sinceChange;
  EXPECT_EQ(sinceChange, (1500 + 15) / 16);
  EXPECT_FLOAT_EQ(bar.shownCalories, 98.75f);
  update(true);
  EXPECT_FLOAT_EQ(bar.shownCalories, 97.5f);
  for (int i = 0; i < 14; ++i) update(true);
  EXPECT_FLOAT_EQ(bar.shownCalories, 80.0f);
  EXPECT_TRUE(bar.fader.IsShown());
  // 1.2 s after the last change it fades out.
  for (int i = 0; i < 80; ++i) update(true);
  EXPECT_FALSE(bar.fader.IsShown());
  EXPECT_EQ(bar.numberText->text, "80 calories");
}

TEST_F(GameStatusTest, CalorieGaugeAnglesAndSegments) {
  PlayInRoom(LevelText(""));
  Creature& creature = *window->Player();
  CalorieBar& bar = Status().calorieBar;
  bar.fader.ShowNow();
  DrawLayer& layer = *Zel().FindLayer("main_forefront");
  const Vector2 p = creature.GetPosition();
  for (float calories : {0.0f, 75.0f, 150.0f, 200.0f}) {
    SCOPED_TRACE(calories);
    creature.calories = bar.shownCalories = calories;
    rec.backend.Forget();
    bar.Render(&creature, layer);
    std::vector<DrawRecord> black, green;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op != DrawOp::Polygon || r.list != &layer) continue;
      if (r.g == 0.0f) black.push_back(r);
      if (std::fabs(r.g - 173 / 255.0f) < 1e-3f) green.push_back(r);
    }
    // Every arc twice, in 28 and 31 segments, without caps in between.
    EXPECT_EQ(black.size(), 28u + 31u);
    // Empty at 0 calories: the fill runs from 290 to 290 degrees.
    ASSERT_EQ(green.size(), calories == 0 ? 0u : 28u + 31u);
    if (green.empty()) continue;
    // The fill starts at 70 + (1 - calories / 150) x 220 degrees.
    const float a = CalorieBar::AngleOf(calories);
    const auto& q = green[0].vertices;
    float cx = 0, cy = 0;
    for (const auto& v : q) cx += v.x / q.size(), cy += v.y / q.size();
    const Vec2f centre = Zel().LayerToScreen(Vec2f{p.x - 0.5f, p.y - 0.5f}, layer);
    const float angle = std::atan2(cx - centre.x, cy - centre.y) * 180.0f / kPi;
    const float expected = a + (290.0f - a) / 28.0f / 2.0f;
    EXPECT_NEAR(std::remainder(angle - expected, 360.0f), 0.0f, 0.5f);
  }
  EXPECT_FLOAT_EQ(CalorieBar::AngleOf(75), 180.0f);
}

// --- Name labels -------------------------------------------------------------

TEST_F(GameStatusTest, NameLabelsStandAboveEveryCreatureOnlyWhileTheLevelAllowsThem) {
  roots.WriteData("creatures/pip.json", ReadFile(SourceDir() + "/tests/fixtures/creatures/base.json"));
  PlayInRoom(LevelText("level.disable(\"no_creature_labels\"); level.add_creature(\"pip\", \"pos:400,200\");"));
  DishEngine& dish = *window->dish;
  ASSERT_EQ(dish.creatures.size(), 2u);
  auto* player = static_cast<Creature*>(dish.creatures.at(0).get());
  auto* other = static_cast<Creature*>(dish.creatures.at(1).get());
  player->name = "Finn";
  other->name = "Pip";
  const DrawLayer* hud = Zel().FindLayer("hud");
  // The names drawn on "hud" in one update and draw of the game window.
  auto namesDrawn = [&] {
    Tick();
    rec.backend.Forget();
    window->Render();
    std::vector<std::string> names;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == DrawOp::Text && r.list == hud && (r.text == "Finn" || r.text == "Pip")) names.push_back(r.text);
    }
    return names;
  };
  auto& labels = Status().nameLabels.labels;

  // The level's default hides them: none made, none drawn.
  TheLevel().flags["no_creature_labels"] = true;
  EXPECT_TRUE(namesDrawn().empty());
  EXPECT_TRUE(labels.empty());

  // Cleared, as the level's script did: a label for each, 50 px above its core.
  TheLevel().flags["no_creature_labels"] = false;
  EXPECT_THAT(namesDrawn(), ::testing::UnorderedElementsAre("Finn", "Pip"));
  ASSERT_EQ(labels.size(), 2u);
  for (Creature* creature : {player, other}) {
    SCOPED_TRACE(creature->name);
    const Vector2 core = creature->branches.front()->GetPosition();
    const Vec2f screen = Zel().LayerToScreen(Vec2f{core.x, core.y}, *Zel().FindLayer("main"));
    const ZelGuiLabel& label = *labels.at(creature->id);
    EXPECT_EQ(label.text, creature->name);
    EXPECT_NEAR(label.position.x, screen.x, 0.01f);
    EXPECT_NEAR(label.position.y, screen.y - 50.0f, 0.01f);
  }

  // Hidden again: nothing drawn, and a renamed creature keeps its first label.
  TheLevel().flags["no_creature_labels"] = true;
  EXPECT_TRUE(namesDrawn().empty());
  other->name = "Renamed";
  TheLevel().flags["no_creature_labels"] = false;
  EXPECT_THAT(namesDrawn(), ::testing::UnorderedElementsAre("Finn", "Pip"));
}

// --- Drag tool ---------------------------------------------------------------

TEST_F(GameStatusTest, ReachIsTheFastDistanceBelowNinety) {
  PlayLive();
  const Vector2 core = Core();
  const struct {
    float dx, dy;
    bool reached;
  } rows[] = {{91, 0, true}, {92, 0, false}, {0, -91, true}, {0, 92, false}, {60, 60, true}, {70, 70, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dx << ", " << row.dy);
    PointAt({core.x + row.dx, core.y + row.dy});
    UpdateTool();
    EXPECT_EQ(Tool().hovering, row.reached);
  }
  EXPECT_NEAR(CreatureDragTool::FastDistance({91, 0}), 89.49f, 0.01f);
  EXPECT_NEAR(CreatureDragTool::FastDistance({-60, 60}), 84.85f, 0.01f);
}

TEST_F(GameStatusTest, APressWithinReachGrabsAndPullsTowardThePointer) {
  PlayLive();
  b2Body* body = window->Player()->baseBranch->body;
  const Vector2 core = Core();
  const Vector2 m{core.x + 60, core.y - 20};
  PointAt(m);
  Click(true);
  ASSERT_EQ(Tool().grabbed.Resolve(*window->dish), body);
  EXPECT_EQ(Tool().pullBeam.target.Resolve(*window->dish), body);
  // The force (M - position) x 500 at the centre: one bare world step shows it.
  window->dish->physics->world->ClearForces();
  body->SetLinearVelocity(b2Vec2(0, 0));
  window->dish->physics->debugForces.clear();
  UpdateTool();
  ASSERT_EQ(window->dish->physics->debugForces.size(), 1u);
  const DebugForce& record = window->dish->physics->debugForces[0];
  EXPECT_NEAR(record.start.x - record.end.x, 60.0f, 0.05f);
  EXPECT_NEAR(record.start.y - record.end.y, -20.0f, 0.05f);
  const float h = 1.0f / 60.0f;
  window->dish->physics->world->Step(h, 1, 1);
  const float gain = h / body->GetMass() / (1.0f + h * body->GetLinearDamping()) * 500.0f;
  EXPECT_NEAR(body->GetLinearVelocity().x, 60.0f * gain, std::fabs(60.0f * gain) * 0.01f);
  EXPECT_NEAR(body->GetLinearVelocity().y, -20.0f * gain, std::fabs(20.0f * gain) * 0.01f);
  auto* camera = dynamic_cast<DishCamera*>(window->dish->camera.get());
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->camera.GrabEnabled());

  // Releasing lets go; a press beyond reach grabs nothing.
  Click(false);
  EXPECT_TRUE(Tool().grabbed.Empty());
  EXPECT_TRUE(Tool().pullBeam.target.Empty());
  PointAt({core.x + 200, core.y});
  Click(true);
  EXPECT_TRUE(Tool().grabbed.Empty());
  Click(false);

  // A click that began and ended between two updates is a press in the
  // next update and a release in the one after: it pulls once, then lets go.
  PointAt(m);
  window->dish->physics->debugForces.clear();
  Press();
  Release();
  UpdateTool();
  EXPECT_EQ(Tool().grabbed.Resolve(*window->dish), body);
  EXPECT_EQ(window->dish->physics->debugForces.size(), 1u);
  UpdateTool();
  EXPECT_TRUE(Tool().grabbed.Empty());
  EXPECT_TRUE(Tool().pullBeam.target.Empty());
  window->dish->physics->debugForces.clear();
  UpdateTool();
  EXPECT_TRUE(window->dish->physics->debugForces.empty());
}

TEST_F(GameStatusTest, MenusAndLevelsWithoutDraggingHoldBack) {
  PlayLive();
  const Vector2 core = Core();
  PointAt({core.x + 30, core.y});
  // Over a menu: neither hovering nor grabbing.
  Step([&] {
    Shared().cursor->MarkUsed();
    Tool().Update(window->dish.get(), Zel());
  });
  EXPECT_FALSE(Tool().hovering);
  Press();
  Step([&] {
    Shared().cursor->MarkUsed();
    Tool().Update(window->dish.get(), Zel());
  });
  EXPECT_TRUE(Tool().grabbed.Empty());
  Release();
  UpdateTool();
  // Grabbed, then the level forbids dragging: held but not pulled.
  Click(true);
  ASSERT_FALSE(Tool().grabbed.Empty());
  TheLevel().flags["can_drag"] = false;
  window->dish->physics->debugForces.clear();
  UpdateTool();
  EXPECT_FALSE(Tool().grabbed.Empty());
  EXPECT_TRUE(window->dish->physics->debugForces.empty());
}

TEST_F(GameStatusTest, TheBeamRunsFromThePointerInSteppedJaggedPointsAndFreezesAtSpeedZero) {
  PlayLive();
  const Vector2 core = Core();
  const Vector2 m{core.x + 80, core.y};
  PointAt(m);
  Click(true);
  PullBeam& beam = Tool().pullBeam;
  ASSERT_FALSE(beam.points.empty()) << "a new target is drawn at once";
  // 80 units: trunc(80 / 22) = 3 steps after the pointer.
  ASSERT_EQ(beam.points.size(), 4u);
  EXPECT_NEAR(beam.points[0].x, m.x, 0.05f);
  EXPECT_NEAR(beam.points[0].y, m.y, 0.05f);
  for (size_t i = 1; i < beam.points.size(); ++i) {
    // Each base point lies 17.6 to 26.4 units further toward the target,
    // the drawn point within 8 of it.
    EXPECT_NEAR(beam.points[i].y, m.y, 8.0f);
    EXPECT_LT(beam.points[i].x, beam.points[i - 1].x + 8.0f);
  }
  EXPECT_NEAR(beam.points[3].x, m.x - 66.0f, 13.2f + 8.0f);
  // The same seed, the same beam.
  const std::vector<Vector2> first = beam.points;
  SeedGameRandom(5);
  beam.Update(Zel(), *window->dish);
  const std::vector<Vector2> a = beam.points;
  SeedGameRandom(5);
  beam.Update(Zel(), *window->dish);
  ASSERT_EQ(a.size(), beam.points.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].ToString(false), beam.points[i].ToString(false));

  // Paused, the beam keeps its shape; at speed 2 it is rebuilt twice as often.
  auto rebuildsIn = [&](float speed, int updates) {
    window->dish->SetSpeed(speed);
    int rebuilt = 0;
    for (int i = 0; i < updates; ++i) {
      const std::vector<Vector2> before = beam.points;
      UpdateTool();
      rebuilt += before.size() != beam.points.size() || before[1].ToString(false) != beam.points[1].ToString(false);
    }
    return rebuilt;
  };
  EXPECT_EQ(rebuildsIn(0.0f, 30), 0);
  const int once = rebuildsIn(1.0f, 48);
  const int twice = rebuildsIn(2.0f, 48);
  EXPECT_GT(once, 0);
  EXPECT_NEAR(twice, 2 * once, 1);

  // Closer than 22: the pointer alone, joined to the target by one segment.
  PointAt({core.x + 10, core.y});
  Step([&] { beam.Update(Zel(), *window->dish); });
  EXPECT_EQ(beam.points.size(), 1u);
}

TEST_F(GameStatusTest, BeamStripes) {
  const int expected[] = {0x55cdfc, 0xf7a8b8, 0xffffff, 0xf7a8b8, 0x55cdfc, 0xf7a8b8, 0xffffff};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PullBeam::StripeColor(i), expected[i]) << i;
}

// Bodies die under the tool; the sanitizer run checks nothing is touched.
TEST_F(GameStatusTest, AHeldBodyThatGoesAwayIsLetGo) {
  const struct {
    const char* what;
    std::function<void(GameWindow&)> kill;
  } rows[] = {
      {"the creature rebuilt by undo",
       [](GameWindow& w) {
         const nlohmann::ordered_json document = *w.Player()->cachedJson;
         w.Player()->Destroy();
         w.AdoptPlayerCreature(document);
       }},
      {"the game leaves live", [](GameWindow& w) { w.SetLive(false); }},
      {"the creature eaten", [](GameWindow& w) { w.RemovePlayerCreature(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PlayLive();
    PointAt(Core());
    Click(true);
    ASSERT_FALSE(Tool().grabbed.Empty());
    row.kill(*window);
    Tick(3);  // the dish drops what died; the HUD updates and draws
    window->Render();
    EXPECT_TRUE(Tool().grabbed.Empty());
    EXPECT_TRUE(Tool().pullBeam.target.Empty());
    Release();
    Tick();
  }
}

TEST_F(GameStatusTest, AHeldEggThatHatchesIsLetGo) {
  PlayLive(false);
  ItemEgg* egg = nullptr;
  for (const auto& item : window->dish->items) {
    if (auto* found = dynamic_cast<ItemEgg*>(item.get()); found != nullptr && found->playerEgg) egg = found;
  }
  ASSERT_NE(egg, nullptr);
  PointAt({egg->body->GetPosition().x, egg->body->GetPosition().y});
  Click(true);
  ASSERT_EQ(Tool().grabbed.Resolve(*window->dish), egg->body);
  ASSERT_NE(egg->Hatch(), nullptr);
  Tick(3);
  window->Render();
  EXPECT_TRUE(Tool().grabbed.Empty());
  Release();
  Tick();
}

}  // namespace
