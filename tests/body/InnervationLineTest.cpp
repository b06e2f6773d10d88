// The workshop's line from a body part to its neuron: when it shows, where
// its ends go, what pointing at a part does to the brain view, and how it is
// drawn. The body view ("main") is the screen itself; the brain view
// ("brainhud") sits 400 pixels to the right.
#include <cmath>
#include <memory>

#include "RelayTestKit.h"
#include "app/Cursor.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/InnervationLine.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "body/muscles/Photophore.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "render/ZelLight.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Used both as the brain layer's position and in OnScreen, so the expected ends move with the
// layer if this changes.
constexpr float kBrainViewX = 400.0f;

// Holds a default creature in a dish and a canvas with both views. A test adds parts, passes the
// ones being pointed at to Rebuild, and then reads the line's alpha and ends.
class InnervationLineTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    Files::SetDataRoot(SourceDir() + "/data/");
    cursor = &shared.MakeCursor();
    Gfx::SetDeviceSize(1000, 600);
    canvas.Init();
    canvas.Resize(1000, 600);
    canvas.FindLayer("main")->screenSpace = true;
    canvas.AddLayer("brainhud", 40, false, 1)->screenSpace = true;
    canvas.FindLayer("brainhud")->position = {kBrainViewX, 0};
    canvas.UpdateProjection();
    dish.Init();
    creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
    creature->SetPosition({100, 100}, 0);
    line = InnervationLine::Create(shared.Objects());
  }
  void TearDown() override {
    // The dish is a member and would be destroyed only after TearDown, so it is emptied here while
    // what the base fixture set up is still in place.
    dish.Clear();
    RelayTest::TearDown();
  }

  // Adds a 4 x 4 square centred on the given point as a child of the core. The creature takes the
  // branch over, and the returned pointer is only borrowed.
  Branch* Limb(const Vector2& at) {
    Polygon piece;
    piece.vertices = MakeSharedVertices({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
    auto branch = BranchPoly::Create(dish.physics->world.get(), at, 0, {piece}, std::nullopt, std::nullopt);
    branch->SetParent(creature->baseBranch, false);
    return creature->AddBranch(std::move(branch));
  }
  // A muscle from the core to a limb whose unit's midpoint lies at `mid`.
  Muscle* MuscleAt(const Vector2& mid) {
    const Vector2 core = creature->GetPosition();
    // Reflects the core through the midpoint: with the core at (100, 100) and mid at (150, 100),
    // the limb goes to (200, 100). Both anchors are the bodies' own origins, so the middle of the
    // unit falls on mid.
    Branch* limb = Limb({2 * mid.x - core.x, 2 * mid.y - core.y});
    // The cast gives null if the creature made no Muscle, which is why the tests assert on the
    // result before using it.
    return dynamic_cast<Muscle*>(
        creature->AddMuscle(creature->baseBranch->body, limb->body, Vector2(0, 0), Vector2(0, 0)));
  }
  void Rebuild(const std::vector<Branch*>& branches = {}, const std::vector<ICreatureMuscle*>& muscles = {},
               const std::vector<ZelLight*>& lights = {}, bool showOrgans = false) {
    RebuildInnervationLines(*line, creature, branches, muscles, lights, showOrgans, canvas);
  }
  // Where a tile's neuron appears on the screen.
  static Vector2 OnScreen(const HexTile* tile) {
    const Vector2 p = tile->GetPosition();
    return {p.x + kBrainViewX, p.y};
  }
  // A hidden line keeps its ends and only loses its alpha, so visibility has to be read from the
  // colour.
  bool Shown() const { return line->color.alpha == 1.0f; }
  void ExpectEnds(const Vector2& body, const Vector2& brain) {
    EXPECT_NEAR(line->start.x, body.x, 1e-3f);
    EXPECT_NEAR(line->start.y, body.y, 1e-3f);
    EXPECT_NEAR(line->end.x, brain.x, 1e-3f);
    EXPECT_NEAR(line->end.y, brain.y, 1e-3f);
  }
  // Ends far apart, each pulled 12 units toward the other.
  void ExpectPulledEnds(const Vector2& body, const Vector2& brain) {
    const float d = std::hypot(brain.x - body.x, brain.y - body.y);
    // Each end moves 12 units, so ends 24 or less apart would meet or cross and the expected
    // points below would make no sense. For ends 100 apart, a gap of 76 is left.
    ASSERT_GT(d, 24.0f);
    const float ux = 12 * (brain.x - body.x) / d, uy = 12 * (brain.y - body.y) / d;
    ExpectEnds({body.x + ux, body.y + uy}, {brain.x - ux, brain.y - uy});
  }

  Cursor* cursor = nullptr;  // made by shared, gone with it
  RecordingScope rec;
  ZelCanvas canvas;
  DishEngine dish{shared.Objects()};
  Creature* creature = nullptr;
  std::unique_ptr<InnervationLine> line;
};

TEST_F(InnervationLineTest, WithoutALivingCreatureTheLineHidesWhereItIs) {
  Muscle* muscle = MuscleAt({150, 100});
  ASSERT_NE(muscle, nullptr);
  muscle->cell->Tile()->highlighted = true;
  // Recognisable ends and full alpha are set beforehand, so the checks show that the rebuild
  // itself hid the line and left its ends alone.
  line->SetEnds(Vector2(5, 5), Vector2(6, 6));
  line->color.alpha = 1;
  // Called directly because the Rebuild helper passes the fixture's creature, and this case needs
  // none.
  RebuildInnervationLines(*line, nullptr, {}, {}, {}, true, canvas);
  EXPECT_FALSE(Shown());
  creature->baseBranch->health = 0;
  // The first rebuild has already hidden the line, so it is made visible again; otherwise the
  // second check would pass without any work being done.
  line->color.alpha = 1;
  Rebuild({}, {muscle});
  EXPECT_FALSE(Shown());
  ExpectEnds({5, 5}, {6, 6});
}

TEST_F(InnervationLineTest, EndsAreJoinedWhenCloseAndPulledInWhenFarApart) {
  struct Case {
    float apart;
    float pull;
  };
  // At 20 apart, two pulls of 12 would cross by 4, so the ends stay put; at 100 apart they move in
  // and leave 76 between them. The muscle lies level with the tile, so the pull acts along x
  // alone.
  for (const Case& c : {Case{20, 0}, Case{100, 12}}) {
    Brain& brain = *creature->brain;
    const Vector2 tile = OnScreen(brain.CurrentGanglion()->GetTileAt(0, 0, 0));
    Muscle* muscle = MuscleAt({tile.x - c.apart, tile.y});
    ASSERT_NE(muscle, nullptr);
    muscle->cell->PlaceOnTile(brain.CurrentGanglion()->GetTileAt(0, 0, 0), true);
    Rebuild({}, {muscle});
    ASSERT_TRUE(Shown()) << c.apart;
    ExpectEnds({tile.x - c.apart + c.pull, tile.y}, {tile.x - c.pull, tile.y});
    // The next case puts its own muscle's neuron on the same tile, so this one is removed first.
    creature->RemoveMuscle(muscle);
  }
}

TEST_F(InnervationLineTest, PointingAtAMuscleShowsItsNeuronsGanglionAtOnce) {
  Brain& brain = *creature->brain;
  Ganglion* first = brain.CurrentGanglion();
  Ganglion* other = brain.AddGanglion();
  Muscle* muscle = MuscleAt({160, 120});
  // Never pointed at: a second muscle on the creature, so that the line has a wrong one it could
  // pick.
  Muscle* idle = MuscleAt({60, 80});
  ASSERT_NE(muscle, nullptr);
  ASSERT_NE(idle, nullptr);
  muscle->cell->PlaceOnTile(other->GetTileAt(2, -1, -1), true);
  first->GetTileAt(4, -4, 0)->highlighted = true;  // a tile nobody's neuron is on

  Rebuild();
  EXPECT_FALSE(Shown()) << "nothing pointed at, no neuron highlighted";

  cursor->used = 1;  // a widget has the mouse: pointing does nothing
  Rebuild({}, {muscle});
  EXPECT_FALSE(Shown());
  EXPECT_EQ(brain.CurrentGanglion(), first);

  cursor->used = 0;
  Rebuild({}, {muscle});
  EXPECT_EQ(brain.CurrentGanglion(), other);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(muscle->cell->Tile()->highlighted);
  ExpectPulledEnds({160, 120}, OnScreen(muscle->cell->Tile()));

  // The neuron stays highlighted: it still shows while the cursor is blocked.
  cursor->used = 1;
  Rebuild();
  EXPECT_TRUE(Shown());
}

TEST_F(InnervationLineTest, OrgansOnlyInBrainModeAndPhotophoresAtTheirLight) {
  Brain& brain = *creature->brain;
  Branch* finger = Limb({140, 100});
  auto* touch = static_cast<Organ*>(creature->AdoptOrgan(CreateOrganByName(&dish, finger, "touch", &brain, 0)));
  ASSERT_NE(touch->cell, nullptr);
  touch->cell->PlaceOnTile(brain.CurrentGanglion()->GetTileAt(1, -1, 0), true);
  // The two rebuilds differ only in the last flag, so the flag alone decides whether the
  // pointed-at organ gets a line.
  Rebuild({finger}, {}, {}, false);
  EXPECT_FALSE(Shown());
  Rebuild({finger}, {}, {}, true);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(touch->cell->Tile()->highlighted);
  ExpectPulledEnds({140, 100}, OnScreen(touch->cell->Tile()));
  // Cleared so that the touch organ's highlighted neuron cannot account for the line in the
  // photophore half of the test.
  touch->cell->Tile()->highlighted = false;

  // A light 6 units along a branch turned by 90 degrees.
  Branch* lamp = Limb({60, 40});
  // The body takes its angle in radians, while GetRotatedOffset below takes degrees; both describe
  // the same quarter turn.
  lamp->body->SetTransform(lamp->body->GetPosition(), 1.5707964f);
  auto light = std::make_shared<ZelLight>();
  light->SetDefaults();
  light->offset = {6, 0};
  // The branch and the photophore share this one light object, and its address is what Rebuild is
  // given as the thing pointed at.
  lamp->lights.push_back(light);
  auto* photophore = dynamic_cast<Photophore*>(creature->AddPhotophore({light}));
  ASSERT_NE(photophore, nullptr);
  ASSERT_NE(photophore->cell, nullptr);
  photophore->cell->PlaceOnTile(brain.CurrentGanglion()->GetTileAt(-3, 3, 0), true);
  Rebuild({}, {}, {light.get()});
  ASSERT_TRUE(Shown());
  const Vector2 turned = light->GetRotatedOffset(90, creature->size);
  ExpectPulledEnds({60 + turned.x, 40 + turned.y}, OnScreen(photophore->cell->Tile()));
}

TEST_F(InnervationLineTest, DrawnAsABlackOutlineUnderTheHighlightColour) {
  DrawLayer* hud = canvas.FindLayer("hud");
  line->Draw(hud);
  EXPECT_TRUE(rec.backend.Records().empty()) << "hidden";
  line->SetEnds(Vector2(10, 10), Vector2(110, 10));
  line->color.alpha = 1;
  line->Draw(hud);
  std::vector<const DrawRecord*> tris;
  for (const DrawRecord& r : rec.backend.Records()) {
    if (r.op == DrawOp::Triangles) tris.push_back(&r);
  }
  // The outline comes first so that the colour covers its middle: record 0 is black and 6 wide,
  // record 2 is coloured and 3 wide, which leaves 1.5 of black on either side.
  ASSERT_EQ(tris.size(), 4u);
  auto width = [](const DrawRecord& r) {
    return std::hypot(r.vertices[0].x - r.vertices[1].x, r.vertices[0].y - r.vertices[1].y);
  };
  EXPECT_FLOAT_EQ(tris[0]->r, 0.0f);
  EXPECT_NEAR(width(*tris[0]), 6.0f, 1e-4f);
  EXPECT_FLOAT_EQ(tris[2]->r, 0xE8 / 255.0f);
  EXPECT_FLOAT_EQ(tris[2]->g, 0xAB / 255.0f);
  EXPECT_NEAR(width(*tris[2]), 3.0f, 1e-4f);
  // The outline is twice as wide, yet drawing it must leave the line's own thickness as it was.
  EXPECT_FLOAT_EQ(line->thickness, 3.0f);
}

}  // namespace
