// The limb tool: where a part snaps, how a click, a drag and a turn place
// it, the eight-limb limit, the mirrored twin, and picking up attached limbs.
#include <cmath>

#include "BodyEditorKit.h"
#include "render/sprites/ZelSprite.h"

namespace {

using bodytest::BodyEditorTest;

class LimbToolTest : public BodyEditorTest {
 protected:
  BodyToolLimb& Tool() { return *body->LimbTool(); }
  Branch* PartRoot() { return Tool().newPart->branches.front(); }
  // A point beside the core, off its outline, in the direction (degrees).
  Vector2 Beside(float degrees, float beyond = 12.0f) {
    const Vector2 bounds = Core()->GetBounds();
    const float reach = std::max(bounds.x, bounds.y) / 2 + beyond;
    const float radians = degrees * BranchAngles::kDegToRad;
    const Vector2 c = Core()->GetPosition();
    return Vector2(c.x + reach * std::cos(radians), c.y + reach * std::sin(radians));
  }
  static float Snapped(float v) { return std::floor(v / 3 + 0.5f) * 3; }
};

TEST_F(LimbToolTest, ThePartSnapsToTheNearestOutlinePointOfABranchThatTakesLimbs) {
  Start();
  body->SelectLimbIcon("fin");
  const Vector2 c = Core()->GetPosition();
  const Vector2 bounds = Core()->GetBounds();
  const float reach = std::max({10.0f, bounds.x + 3, bounds.y + 3});
  struct Case {
    Vector2 offset;
    bool ctrl;
  };
  for (const Case& k : {Case{{40, 7}, false}, Case{{40, 7}, true}, Case{{-9, -31}, false}}) {
    if (k.ctrl) Press(KeyCode::kCtrl);
    Update();
    Branch* parent = nullptr;
    Tool().PositionPart(*Tool().newPart, Vector2::Add(c, k.offset), parent);
    Vector2 d = k.offset.ScaledCopy(reach / k.offset.Length());
    if (!k.ctrl) d = Vector2(Snapped(d.x), Snapped(d.y));
    const Vector2 expected = *Core()->NearestOutlinePoint(Vector2::Add(c, d), std::nullopt, 0.0f);
    EXPECT_EQ(parent, Core());
    const Vector2 placed = Tool().newPart->RecordPlacement();
    EXPECT_NEAR(placed.x, expected.x, 1e-3) << k.offset.ToString(false) << k.ctrl;
    EXPECT_NEAR(placed.y, expected.y, 1e-3) << k.offset.ToString(false) << k.ctrl;
    EXPECT_NEAR(BranchAngles::NormalizeDegrees(PartRoot()->GetAngleDegrees()),
                BranchAngles::NormalizeDegrees(std::trunc(RadiansToDegrees(std::atan2(d.y, d.x)))), 1e-3);
    Release(KeyCode::kCtrl);
  }

  // Never on a decoration or an invisible branch, however close.
  Limb* frill = AttachDirect("frill", Core(), 0.0f);
  Limb* fin = AttachDirect("fin", Core(), 180.0f);
  ASSERT_NE(frill, nullptr);
  ASSERT_NE(fin, nullptr);
  for (Branch* b : frill->branches) b->acceptsLimbs = false;  // as the aesthetic organ leaves it
  for (Branch* b : fin->branches) b->invisible = true;
  for (Limb* limb : {frill, fin}) {
    for (Branch* b : limb->branches) {
      Branch* parent = nullptr;
      Tool().PositionPart(*Tool().newPart, b->GetPosition(), parent);
      EXPECT_EQ(parent, Core());
    }
  }
}

TEST_F(LimbToolTest, NothingHangsFromTheShippedFrillNorFromItsRebuiltDesign) {
  Start();
  PlaceLimb("frill", Beside(0));
  ASSERT_EQ(LimbsOn(Core()), 1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "placed" : "rebuilt");
    body->SelectLimbIcon("fin");
    Update();
    ASSERT_GT(Player().branches.size(), 1u);
    for (const Branch* b : Player().branches) {
      if (b == Core()) continue;  // the rest is the frill
      Branch* parent = nullptr;
      Tool().PositionPart(*Tool().newPart, b->GetPosition(), parent);
      EXPECT_EQ(parent, Core());
    }
    // The design as undo and loading rebuild it.
    Rebuild(Document());
  }
}

TEST_F(LimbToolTest, AClickAttachesThePartAsOneStepAndTheNextPartFollows) {
  Start();
  PlaceLimb("fin", Beside(0));
  ASSERT_EQ(LimbsOn(Core()), 1);
  EXPECT_EQ(designs.size(), 2u);
  Update();
  EXPECT_EQ(Player().branches.size(), 3u);
  ASSERT_TRUE(Tool().newPart);
  EXPECT_EQ(Tool().pendingName, "fin");
  EXPECT_FALSE(Tool().movingExisting);
  ClickAt(Beside(90));
  EXPECT_EQ(LimbsOn(Core()), 2);
  EXPECT_EQ(designs.size(), 3u);
  const std::string& last = designs.back();
  int records = 0;
  for (size_t at = last.find("\"limb\":"); at != std::string::npos; at = last.find("\"limb\":", at + 1)) ++records;
  EXPECT_EQ(records, 2);
}

// On a slow machine the mouse's move and the press can arrive in one update:
// the part goes where the press was, not where the last update left it.
TEST_F(LimbToolTest, APressInTheUpdateOfTheMovePlacesThePartAtThePress) {
  Start();
  body->SelectLimbIcon("fin");
  PointAt(Beside(0));
  Update();
  PointAt(Beside(180));
  Click();
  ASSERT_EQ(LimbsOn(Core()), 1);
  EXPECT_LT(Core()->Children().front()->GetPosition().x, Core()->GetPosition().x);
}

TEST_F(LimbToolTest, ADragStartsBeyondFifteenPixelsAndTurnsInFifteenDegreeSteps) {
  Start();
  struct Case {
    float dx, dy;
    bool drags;
  };
  float degrees = 0;
  for (const Case& k : {Case{10, 5, false}, Case{15, 0, false}, Case{10, 6, true}, Case{-8, -8, true}}) {
    // Far out: the press and the drag stay clear of the limbs placed before.
    const Vector2 from = Screen(Beside(degrees, 40));
    body->SelectLimbIcon("fin");
    PointAt(Beside(degrees, 40));
    degrees += 90;
    Update();
    Press();
    Update();
    MoveMouse(from.x + k.dx, from.y + k.dy);
    Update();
    EXPECT_EQ(Tool().dragging, k.drags) << k.dx << ", " << k.dy;
    Release();
    Update();
  }
  EXPECT_EQ(Player().branches.size(), 1u + 2 * 4);

  // A turn: the angle to the cursor from the attach point, in whole steps
  // of 15 degrees, free with Ctrl.
  for (bool ctrl : {false, true}) {
    body->SelectLimbIcon("fin");
    PointAt(Beside(ctrl ? 135 : 45));
    Update();
    const Vector2 a = Tool().newPart->RecordPlacement();
    Press();
    Update();
    if (ctrl) Press(KeyCode::kCtrl);
    const float radians = 37.0f * BranchAngles::kDegToRad;
    PointAt(Vector2(a.x + 40 * std::cos(radians), a.y + 40 * std::sin(radians)));
    Update(2);
    const float turned = BranchAngles::NormalizeDegrees(PartRoot()->GetAngleDegrees());
    if (ctrl) {
      EXPECT_NEAR(turned, 37.0f, 0.5f);
    } else {
      EXPECT_NEAR(turned, 30.0f, 1e-3);
    }
    Release();
    Release(KeyCode::kCtrl);
    Update();
  }
  EXPECT_EQ(Player().branches.size(), 1u + 2 * 6);
}

TEST_F(LimbToolTest, ABranchCarriesEightLimbsAndTheNinthStaysInHandBlinkingRed) {
  Start();
  for (int i = 0; i < BodyToolLimb::kMaxChildren; ++i) ASSERT_NE(AttachDirect("fin", Core(), 45.0f * i), nullptr);
  // Only the core could take the part: it is full.
  for (Branch* b : Player().branches) b->acceptsLimbs = b == Core();
  Record();
  const size_t recorded = designs.size();
  body->SelectLimbIcon("fin");
  PointAt(Beside(20, 4));
  Update(2);
  ASSERT_TRUE(Tool().newPart);
  EXPECT_FALSE(Tool().PartValid());
  for (ZelSprite* sprite : PartRoot()->CollectSprites()) {
    EXPECT_FLOAT_EQ(sprite->color.alpha, 0.25f);
    EXPECT_TRUE(sprite->tint.alpha == 0.8f || sprite->tint.alpha == 0.3f);
    EXPECT_FLOAT_EQ(sprite->tint.GetG(), 0.2f);
  }
  Click();
  EXPECT_TRUE(Tool().newPart);
  EXPECT_EQ(LimbsOn(Core()), BodyToolLimb::kMaxChildren);
  EXPECT_EQ(designs.size(), recorded);
}

TEST_F(LimbToolTest, WithSymmetryTheMirroredTwinComesAlongAwayFromTheMirrorLine) {
  Start();
  body->ToggleSymmetry();
  body->SelectLimbIcon("fin");
  ASSERT_TRUE(Tool().twin);
  // On the mirror line: the part alone.
  PointAt(Beside(2));
  Update();
  EXPECT_FALSE(Tool().twinShown);
  Click();
  EXPECT_EQ(LimbsOn(Core()), 1);
  // Away from it: part and twin, one step.
  const size_t recorded = designs.size();
  PointAt(Beside(-60));
  Update();
  EXPECT_TRUE(Tool().twinShown);
  Branch* upper = PartRoot();
  Branch* lower = Tool().twin->branches.front();
  Click();
  EXPECT_EQ(Player().branches.size(), 1u + 2 * 3);
  EXPECT_TRUE(IsBranchOf(&Player(), upper));
  EXPECT_TRUE(IsBranchOf(&Player(), lower));
  EXPECT_EQ(designs.size(), recorded + 1);
  EXPECT_NEAR(upper->GetPosition().x, lower->GetPosition().x, 0.5f);
  EXPECT_NEAR(upper->GetPosition().y - Player().GetPosition().y, Player().GetPosition().y - lower->GetPosition().y,
              0.5f);

  // Toggled while a part is in hand: the twin goes, and comes back.
  Update();
  ASSERT_TRUE(Tool().newPart);
  body->ToggleSymmetry();
  EXPECT_TRUE(Tool().newPart);
  EXPECT_FALSE(Tool().twin);
  body->ToggleSymmetry();
  EXPECT_TRUE(Tool().twin);
}

TEST_F(LimbToolTest, ADragTakesALimbWithEverythingBelowItAndPutsItBackAsOneStep) {
  Start();
  Limb* fin = AttachDirect("fin", Core(), 0.0f);
  ASSERT_NE(fin, nullptr);
  Branch* blade = fin->branches.back();
  ASSERT_NE(AttachDirect("fin", blade, 0.0f, 10.0f), nullptr);
  Record();
  const size_t recorded = designs.size();
  body->DeactivateTools();
  body->SetTool(body->LimbTool());

  // The core never comes off.
  Drag(Core()->GetPosition(), Beside(90, 30));
  EXPECT_FALSE(Tool().newPart);
  EXPECT_EQ(Player().branches.size(), 5u);

  // The fin comes off with the fin on it, and goes back on the other side.
  PointAt(fin->branches.front()->GetPosition());
  Update();
  Press();
  Update();
  PointAt(Beside(180, 20));
  Update(2);
  ASSERT_TRUE(Tool().newPart);
  EXPECT_TRUE(Tool().movingExisting);
  EXPECT_EQ(Tool().newPart->branches.size(), 4u);
  EXPECT_EQ(Player().branches.size(), 1u);
  EXPECT_EQ(designs.size(), recorded);
  Release();
  Update();
  EXPECT_FALSE(Tool().newPart);
  EXPECT_EQ(Player().branches.size(), 5u);
  EXPECT_EQ(designs.size(), recorded + 1);
  EXPECT_LT(fin->branches.front()->GetPosition().x, Core()->GetPosition().x);
  // Each limb keeps its own record.
  const std::string& last = designs.back();
  int fins = 0;
  for (size_t at = last.find("\"n\":\"Fin\""); at != std::string::npos; at = last.find("\"n\":\"Fin\"", at + 1)) ++fins;
  EXPECT_EQ(fins, 2);
}

TEST_F(LimbToolTest, ALimbDroppedByUndoOrByGoingLiveIsBackAfterRedoOrTheLiveRun) {
  Start();
  PlaceLimb("fin", Beside(0));
  body->DeactivateTools();
  body->SetTool(body->LimbTool());
  const std::string withFin = designs.back();
  auto pickUp = [&] {
    PointAt(Core()->Children().front()->GetPosition());
    Update();
    Press();
    Update();
    PointAt(Beside(120, 30));
    Update(2);
    ASSERT_TRUE(Tool().movingExisting);
  };
  pickUp();
  UndoOnce();
  Release();
  Update();
  EXPECT_EQ(LimbsOn(Core()), 0);
  RedoOnce();
  EXPECT_EQ(Document(), withFin);

  pickUp();
  body->SetTool(body->LimbTool());  // what the game window asks for when it goes live
  window->SetLive(true);
  Update(3);
  window->SetLive(false);
  Release();
  Update();
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_EQ(LimbsOn(Core()), 1);
}

}  // namespace
