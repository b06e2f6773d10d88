// The body editor at the edges of what a creature can be: a branch loaded
// with nine limbs, a creature without its base branch, and a brain with no
// room for another cell.
#include <algorithm>

#include "BodyEditorKit.h"
#include "body/CellMaker.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolMuscle.h"

namespace {

using bodytest::BodyEditorTest;

TEST_F(BodyEditorTest, ABranchLoadedWithNineLimbsNeverTakesATenth) {
  Start();
  for (int i = 0; i < 9; ++i) ASSERT_NE(AttachDirect("fin", Core(), 40.0f * static_cast<float>(i)), nullptr);
  Rebuild(Document());
  ASSERT_EQ(LimbsOn(Core()), 9);
  for (Branch* b : Player().branches) b->acceptsLimbs = b == Core();
  body->SelectLimbIcon("fin");
  PointAt(Vector2(Core()->GetPosition().x + 14, Core()->GetPosition().y + 3));
  Update();
  EXPECT_FALSE(body->LimbTool()->PartValid());
  Click();
  EXPECT_EQ(LimbsOn(Core()), 9);
  EXPECT_TRUE(body->LimbTool()->newPart);
}

TEST_F(BodyEditorTest, WithoutABaseBranchEveryToolStillWorksOrDoesNothing) {
  Start();
  Limb* fin = AttachDirect("fin", Core(), 0.0f);
  ASSERT_NE(AttachDirect("fin", Core(), 180.0f), nullptr);
  const Vector2 c = Core()->GetPosition();
  Player().baseBranch = nullptr;
  // A light without a photophore, no muscle, paint and a deleted limb.
  body->SelectCategory(3);
  Update(40);  // the decoration icons slide out past the paint menu
  ClickElement(body->ColorTool()->menuItems["lights"]);
  ClickAt(InsidePoint(fin->branches.back()));
  EXPECT_EQ(fin->branches.back()->lights.size(), 1u);
  EXPECT_TRUE(Player().photophores.empty());
  body->SelectMuscleTool();
  const size_t muscles = Player().muscles.size();
  ClickAt(*body->MuscleTool()->MarkWorld({fin->branches.back(), 0}));
  ClickAt(*body->MuscleTool()->MarkWorld({Player().branches.back(), 0}));
  EXPECT_EQ(Player().muscles.size(), muscles);
  PlaceLimb("fin", Vector2(c.x - 5, c.y - 40));
  PointAt(InsidePoint(fin->branches.back()));
  Update();
  Click(2);  // the light
  Click(2);  // the limb
  EXPECT_FALSE(IsBranchOf(&Player(), fin->branches.back()));
}

TEST_F(BodyEditorTest, AFullBrainLogsTheCellsItCannotTakeAndLosesNothing) {
  Start();
  Limb* right = AttachDirect("fin", Core(), 0.0f);
  Limb* left = AttachDirect("fin", Core(), 180.0f);
  Record();
  Brain& brain = *Player().brain;
  // Neurite tiles, which share a tile freely: a tile keeps them through the
  // frame updates, where a biobit off the grid would be removed.
  HexTile* shared = brain.Ganglia().front()->GetTileAt(0, 3, -3);
  ASSERT_NE(shared, nullptr);
  while (brain.Biobits().size() < 552) {
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetNeuriteType(kDendrite);
    b->TakeNewId(brain);
    b->SetCell(brain.GetOrCreateCell(brain.NewCellId()));
    b->PlaceOnTile(shared, true);
    if (brain.AddBiobit(std::move(b)) == nullptr) break;
  }
  ASSERT_EQ(brain.Biobits().size(), 552u);
  logLines.clear();
  body->SelectCategory(3);
  Update(40);  // the decoration icons slide out past the paint menu
  ClickElement(body->ColorTool()->menuItems["lights"]);
  ClickAt(InsidePoint(right->branches.back()));
  body->SelectMuscleTool();
  const size_t muscles = Player().muscles.size();
  ClickAt(*body->MuscleTool()->MarkWorld({right->branches.back(), 0}));
  ClickAt(*body->MuscleTool()->MarkWorld({left->branches.back(), 0}));
  ClickAt(Vector2(Core()->GetPosition().x, Core()->GetPosition().y - 80));
  EXPECT_GE(ErrorsLogged(), 2);
  EXPECT_EQ(right->branches.back()->lights.size(), 1u);
  EXPECT_EQ(Player().muscles.size(), muscles + 1);
  const std::string saved = Document();
  Rebuild(saved);
  EXPECT_EQ(Player().CollectLights().size(), 1u);
  EXPECT_EQ(Player().muscles.size(), muscles + 1);
}

TEST_F(BodyEditorTest, PartsAddedToAFullGanglionGoWithoutNeuronsAndUndoRedoStayQuiet) {
  Start();
  Brain& brain = *Player().brain;
  for (const auto& tile : brain.CurrentGanglion()->Tiles()) {
    if (!tile->IsEmpty()) continue;
    ASSERT_NE(GetCellMaker()->MakeCell("soma_default", brain, tile.get(), nullptr), nullptr);
  }
  Record();
  logLines.clear();
  const Vector2 c = Core()->GetPosition();
  body->ToggleSymmetry();
  PlaceLimb("fin", Vector2(c.x + 20, c.y - 30));
  PlaceLimb("jet", Vector2(c.x - 20, c.y - 30));
  ASSERT_GE(Player().muscles.size(), 2u);
  // The brain's own frames: a soma left off the grid would be removed here, loudly.
  for (int i = 0; i < 3; ++i) {
    Player().brain->Update();
    Update();
  }
  auto noRoomLines = [&] {
    return std::count_if(logLines.begin(), logLines.end(),
                         [](const std::string& l) { return l.find("no room in the brain") != std::string::npos; });
  };
  EXPECT_EQ(noRoomLines(), 1);
  EXPECT_EQ(ErrorsLogged(), 0);
  for (ICreatureMuscle* m : Player().muscles) EXPECT_EQ(dynamic_cast<Muscle&>(*m).cell, nullptr);
  int organs = 0;
  for (Branch* b : Player().branches) {
    if (auto* organ = dynamic_cast<Organ*>(b->organ); organ != nullptr && organ->hasCell) {
      ++organs;
      EXPECT_EQ(organ->cell, nullptr);
    }
  }
  EXPECT_GE(organs, 2);
  // No record names a soma: none of the new parts has one.
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(Document());
  for (const auto& muscle : document[3]) EXPECT_FALSE(muscle.contains("cell")) << muscle.dump();
  EXPECT_EQ(document[4].size(), brain.Biobits().size());

  logLines.clear();
  const std::string added = designs.back();
  UndoOnce();
  EXPECT_EQ(Document(), designs.back());
  RedoOnce();
  EXPECT_EQ(Document(), added);
  EXPECT_TRUE(logLines.end() == std::find_if(logLines.begin(), logLines.end(), [](const std::string& l) {
                return l.find("ERROR") != std::string::npos || l.find("FAILED") != std::string::npos ||
                       l.find("no room") != std::string::npos;
              }));
}

}  // namespace
