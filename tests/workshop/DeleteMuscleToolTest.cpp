// The delete and muscle tools: what a right-click or Delete removes, and
// how swipes and clicks across the muscle marks make muscles.
#include <algorithm>
#include <cmath>

#include "BodyEditorKit.h"
#include "app/Cursor.h"
#include "app/SharedObjects.h"
#include "app/sound/SoundAsset.h"
#include "app/sound/SoundGroup.h"
#include "body/muscles/Muscle.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "render/ZelLight.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolDelete.h"
#include "world/DishCamera.h"
#include "workshop/body/BodyToolMuscle.h"
#include "workshop/WorkshopFixture.h"

namespace {

using bodytest::BodyEditorTest;

class DeleteMuscleToolTest : public BodyEditorTest {
 protected:
  // The default creature with a fin to the right and one to the left.
  void StartWithTwoFins() {
    Start();
    right = AttachDirect("fin", Core(), 0.0f);
    left = AttachDirect("fin", Core(), 180.0f);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    Record();
    musclesBefore = Player().muscles.size();
  }
  BodyToolMuscle& Muscles() { return *body->MuscleTool(); }
  Vector2 Mark(Branch* b, int i) { return *Muscles().MarkWorld({b, i}); }
  // The muscle tool current, the mouse away from everything.
  void ChooseMuscleTool() {
    body->SelectMuscleTool();
    PointAt(Vector2(Core()->GetPosition().x, Core()->GetPosition().y - 60));
    Update();
  }
  size_t Units(size_t muscle) { return static_cast<size_t>(Player().muscles[muscle]->UnitCount()); }

  Limb* right = nullptr;
  Limb* left = nullptr;
  size_t musclesBefore = 0;
};

TEST_F(DeleteMuscleToolTest, LightsGoBeforeMusclesAndMusclesBeforeLimbs) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  const b2Joint* unit = Player().muscles[0]->UnitJoint(0);
  const Vector2 middle((unit->GetAnchorA().x + unit->GetAnchorB().x) / 2,
                       (unit->GetAnchorA().y + unit->GetAnchorB().y) / 2);
  // A light right on the muscle's middle, over the limb.
  auto light = std::shared_ptr<ZelLight>(NewLightFromScript("medblue"));
  light->offset = RotateVectorDegrees(Vector2::Subtract(middle, blade->GetPosition()), -blade->GetAngleDegrees());
  blade->lights.push_back(light);
  PointAt(middle);
  Update();
  ASSERT_FALSE(body->hoveredLights.empty());
  ASSERT_FALSE(body->hoveredMuscles.empty());
  const size_t branches = Player().branches.size();

  Click(2);
  EXPECT_TRUE(blade->lights.empty());
  EXPECT_EQ(Player().muscles.size(), musclesBefore);
  EXPECT_EQ(designs.size(), 3u);
  Click(2);
  EXPECT_EQ(Player().muscles.size(), musclesBefore - 1);
  EXPECT_EQ(designs.size(), 4u);
  EXPECT_EQ(Player().branches.size(), branches);
  PointAt(InsidePoint(blade));
  Update();
  Press(KeyCode::kDelete);
  Update();
  Release(KeyCode::kDelete);
  Update();
  EXPECT_LT(Player().branches.size(), branches);
  EXPECT_EQ(designs.size(), 5u);
}

TEST_F(DeleteMuscleToolTest, EachHoveredLimbGoesOnceAndTheCoreStaysAndBringsTheViewBack) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  ASSERT_NE(AttachDirect("fin", blade, 0.0f, 8.0f), nullptr);
  Record();
  const size_t recorded = designs.size();
  auto* camera = dynamic_cast<DishCamera*>(window->dish->camera.get());
  ASSERT_NE(camera, nullptr);
  camera->camera.player = Vector2(40, 30);
  PointAt(Core()->GetPosition());
  Update();
  Click(2);
  EXPECT_TRUE(camera->camera.player.IsZero());
  EXPECT_EQ(designs.size(), recorded + 1);
  EXPECT_EQ(Player().branches.size(), 7u);

  // Both the fin and the fin hanging from it are under the mouse.
  Branch* nested = blade->Children().front();
  body->UpdateHover(Zel());
  body->hoveredBranches = {nested, blade, right->branches.front()};
  Press(2);
  Step([&] { body->DeleteTool()->Update(Zel()); });
  Release(2);
  EXPECT_EQ(Player().branches.size(), 3u);
  EXPECT_TRUE(body->changed);

  // A design without limb records: the branches below the core lead back
  // to the core, which stays, and so does everything on it.
  for (Branch* b : left->branches) b->limbRoot = false;
  body->changed = false;
  body->hoveredBranches = {left->branches.back()};
  Press(2);
  Step([&] { body->DeleteTool()->Update(Zel()); });
  Release(2);
  EXPECT_EQ(Player().branches.size(), 3u);
}

// Over the bare core a right-click or Delete removes nothing, yet it is the
// delete tool's: it counts as a change, sounds, and leaves the tool in hand.
TEST_F(DeleteMuscleToolTest, ARightClickOrDeleteOverTheCoreSoundsAndKeepsTheToolInHand) {
  // The editor's sounds load through channels that keep what they play.
  workshoptest::SoundLog sounds;
  ClearSoundCache();
  CreateSoundGroups();
  StartWithTwoFins();
  const struct {
    const char* what;
    bool colourTool;
    bool deleteKey;
  } cases[] = {{"muscle tool, right-click", false, false},
               {"muscle tool, Delete", false, true},
               {"colour tool, right-click", true, false},
               {"colour tool, Delete", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BodyTool* tool = c.colourTool ? static_cast<BodyTool*>(body->ColorTool()) : body->MuscleTool();
    body->SetTool(tool);
    PointAt(Core()->GetPosition());
    Update();
    ASSERT_FALSE(body->hoveredBranches.empty());
    ASSERT_EQ(body->hoveredBranches.front(), Core());
    const size_t recorded = designs.size();
    sounds.played.clear();
    // The last case's sound has run out: the group has a free channel.
    for (auto& [channel, state] : sounds.channels) sounds.End(channel);
    UpdateSoundChannels();
    const int key = c.deleteKey ? KeyCode::kDelete : 0;
    if (key != 0) {
      Press(key);
      Update();
      Release(key);
      Update();
    } else {
      Click(2);
    }
    EXPECT_EQ(body->currentTool, tool);
    EXPECT_EQ(designs.size(), recorded + 1);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "sfx/ui/limb_remove.ogg"), 1);
    EXPECT_EQ(Player().branches.size(), 5u);
  }
}

TEST_F(DeleteMuscleToolTest, ARightClickOnWaterReturnsToTheLimbToolInEitherModeUnlessTheGuiHasTheMouse) {
  StartWithTwoFins();
  for (bool bodyMode : {true, false}) {
    body->active = bodyMode;
    ChooseMuscleTool();
    Click(2);
    EXPECT_EQ(body->currentTool, body->LimbTool()) << bodyMode;
  }
  ChooseMuscleTool();
  Press(2);
  Step([&] {
    Shared().cursor->MarkUsed();
    body->Update(Zel());
  });
  Release(2);
  EXPECT_EQ(body->currentTool, body->MuscleTool());
  // With limb editing off the tool does nothing.
  TheLevel().flags["edit_limbs"] = false;
  PointAt(right->branches.front()->GetPosition());
  Update();
  Click(2);
  EXPECT_EQ(Player().branches.size(), 5u);
}

TEST_F(DeleteMuscleToolTest, ASwipeAcrossThreeMarksMakesOneMuscleOfTwoUnitsAsOneStep) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  Branch* rightBase = right->branches.front();
  Branch* leftBase = left->branches.front();
  ChooseMuscleTool();
  const size_t recorded = designs.size();
  PointAt(Mark(blade, 0));
  Update();
  Press();
  Update();
  PointAt(Mark(rightBase, 0));
  Update();
  PointAt(Mark(leftBase, 1));
  Update();
  PointAt(Vector2(Mark(leftBase, 1).x, Mark(leftBase, 1).y - 30));
  Update();
  Release();
  Update();
  ASSERT_EQ(Player().muscles.size(), musclesBefore + 1);
  EXPECT_EQ(Units(musclesBefore), 2u);
  EXPECT_EQ(designs.size(), recorded + 1);
  EXPECT_FALSE(Muscles().startMark);
}

TEST_F(DeleteMuscleToolTest, ClickModeTakesOneMarkPerClickAndEndsOnWater) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  Branch* rightBase = right->branches.front();
  Branch* leftBase = left->branches.front();
  ChooseMuscleTool();
  const size_t recorded = designs.size();
  ClickAt(Mark(blade, 1));
  EXPECT_TRUE(Muscles().armed);
  // A mark of the start branch is no candidate; a crossed mark is not used twice.
  for (const MarkRef& mark : Muscles().candidateMarks) EXPECT_NE(mark.branch, blade);
  ClickAt(Mark(rightBase, 0));
  ASSERT_EQ(Player().muscles.size(), musclesBefore + 1);
  ClickAt(Mark(blade, 1));
  EXPECT_EQ(Units(musclesBefore), 1u);
  // A chain broken by a right-click near a mark (here on a light there,
  // which goes) still feeds the same muscle.
  auto light = std::shared_ptr<ZelLight>(NewLightFromScript("medblue"));
  light->offset =
      RotateVectorDegrees(Vector2::Subtract(Mark(leftBase, 0), leftBase->GetPosition()), -leftBase->GetAngleDegrees());
  leftBase->lights.push_back(light);
  ClickAt(Mark(leftBase, 0), 2);
  EXPECT_FALSE(Muscles().startMark);
  EXPECT_TRUE(leftBase->lights.empty());
  ClickAt(Mark(leftBase, 0));
  ClickAt(Mark(left->branches.back(), 0));
  EXPECT_EQ(Player().muscles.size(), musclesBefore + 1);
  EXPECT_EQ(Units(musclesBefore), 2u);
  EXPECT_EQ(designs.size(), recorded + 1);  // the light's removal
  ClickAt(Vector2(Core()->GetPosition().x, Core()->GetPosition().y - 60));
  EXPECT_EQ(designs.size(), recorded + 2);
  EXPECT_EQ(Muscles().currentMuscle, nullptr);
}

// A swipe released on the mark it last reached goes on in click mode; a
// click on another tool ends it there, and the muscle it made is recorded
// (the autosave and a live run's egg take the recorded design).
TEST_F(DeleteMuscleToolTest, AChainEndedByAnotherToolRecordsItsMuscle) {
  StartWithTwoFins();
  ChooseMuscleTool();
  const size_t recorded = designs.size();
  PointAt(Mark(right->branches.back(), 0));
  Update();
  Press();
  Update();
  PointAt(Mark(right->branches.front(), 0));
  Update();
  Release();
  Update();
  ASSERT_TRUE(Muscles().armed);
  ASSERT_EQ(Player().muscles.size(), musclesBefore + 1);
  EXPECT_EQ(designs.size(), recorded);
  ClickElement(body->CategoryItems().at(0));
  ASSERT_EQ(body->currentTool, body->LimbTool());
  ASSERT_EQ(designs.size(), recorded + 1);
  EXPECT_EQ(designs.back(), CreatureDocument::ToJsonText(Player()));
  // Another switch records nothing more.
  ClickElement(body->MusclesItem());
  EXPECT_EQ(designs.size(), recorded + 1);
}

TEST_F(DeleteMuscleToolTest, TheNearestMarkWithinSevenIsTheOneUnderTheCursor) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  ChooseMuscleTool();
  const Vector2 a = Mark(blade, 0);
  struct Case {
    float dx, dy;
    bool hit;
  };
  for (const Case& k : {Case{6.95f, 0, true}, Case{7.05f, 0, false}, Case{5, -5, false}, Case{4.9f, -4.9f, true}}) {
    PointAt(Vector2(a.x + k.dx, a.y + k.dy));
    Update();
    // Another mark may be nearer; what counts is whether one is in reach.
    EXPECT_EQ(static_cast<bool>(Muscles().hoverMark), k.hit) << k.dx << ", " << k.dy;
  }
  PointAt(Vector2(a.x + 0.5f, a.y));
  Update();
  EXPECT_EQ(Muscles().hoverMark, (MarkRef{blade, 0}));
}

TEST_F(DeleteMuscleToolTest, WithoutALivingCoreACrossingBuildsNothingAndTheNextTriesAgain) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  ChooseMuscleTool();
  ClickAt(Mark(blade, 0));
  Core()->health = 0;
  ClickAt(Mark(right->branches.front(), 0));
  EXPECT_EQ(Player().muscles.size(), musclesBefore);
  Core()->health = 1;
  ClickAt(Mark(left->branches.front(), 0));
  EXPECT_EQ(Player().muscles.size(), musclesBefore + 1);
}

TEST_F(DeleteMuscleToolTest, ASwipeWhoseStartBranchWasDeletedStartsANewMuscle) {
  StartWithTwoFins();
  Branch* blade = right->branches.back();
  ChooseMuscleTool();
  ClickAt(Mark(left->branches.back(), 0));
  ClickAt(Mark(left->branches.front(), 0));
  ASSERT_NE(Muscles().currentMuscle, nullptr);
  // The left fin, which holds the start of the chain, is deleted.
  Player().RemoveBranch(left->branches.front(), true, true);
  Update();
  EXPECT_EQ(Muscles().currentMuscle, nullptr);
  EXPECT_FALSE(Muscles().startMark);
  ClickAt(Mark(blade, 0));
  ClickAt(Mark(right->branches.front(), 0));
  EXPECT_NE(Muscles().currentMuscle, nullptr);
}

}  // namespace
