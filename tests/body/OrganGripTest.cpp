/*
 * Drives harpoons and suckers through gripping and letting go, on a game clock the tests advance
 * by hand. The harpoon tests call Act themselves and move bodies with SetTransform; they do not
 * step the world, so velocities stay as the impulse left them. The sucker tests run live steps,
 * since their grips start from real contacts. Cell voltages are the controls and take effect at a
 * following update. The joint pointers show the state, and they must be null once a joined body is
 * destroyed, because the world frees its joints with it.
 */
#include <algorithm>
#include <cmath>

#include "body/dish/DishItem.h"
#include "body/organs/OrganHarpoon.h"
#include "body/organs/OrganSucker.h"
#include "body/OrganTestKit.h"
#include "render/DrawLayer.h"
#include "support/GfxTestSupport.h"

namespace {

// Starts each test with a head 3 units from its parent and four cells at -70 mV, where neither
// firing nor release is triggered. A test raises one cell to -40 mV to give a command and lowers
// it again to stop it.
class HarpoonTest : public OrganTest {
 protected:
  void SetUp() override {
    OrganTest::SetUp();
    parent = AddBranch(0, 0, 1.0f);
    head = AddBranch(3, 0, 0.5f);
    head->SetParent(parent, false);
    soma = BundleSoma(4, 1);
    for (Biobit* cell : soma->GetBundle()->members) cell->voltage = -70.0f;
    harpoon = Make<OrganHarpoon>("harpoon", head, soma);
  }
  // Index 1 is the Release cell, 2 the Latched cell and 3 the Fire cell, once the first Act has
  // assigned them.
  Biobit* Cell(size_t i) { return soma->GetBundle()->members[i]; }
  // Acts for about ms of game time, 10 ms per call.
  void ActFor(int ms) {
    // The clock moves before each Act, so ActFor(1200) makes 120 calls and the last one sees the
    // full 1200 ms.
    for (int t = 0; t < ms; t += 10) {
      Advance(10);
      harpoon->Act();
    }
  }

  Branch* parent = nullptr;
  Branch* head = nullptr;
  Biobit* soma = nullptr;
  OrganHarpoon* harpoon = nullptr;
};

// One harpoon goes through the whole cycle, so each stretch of time counts on from the one before.
// Changing a duration shifts every later check.
TEST_F(HarpoonTest, LoadsFiresReelsLatchesAndComesBack) {
  harpoon->Act();
  EXPECT_EQ(harpoon->releaseCell, Cell(1));
  EXPECT_EQ(harpoon->latchedCell, Cell(2));
  EXPECT_EQ(harpoon->fireCell, Cell(3));
  ASSERT_NE(harpoon->rope, nullptr);
  ASSERT_NE(harpoon->weld, nullptr) << "a new harpoon is welded at its first Act";
  EXPECT_FALSE(harpoon->fired);
  EXPECT_TRUE(head->invulnerable);
  EXPECT_TRUE(head->body->GetFixtureList()->IsSensor());

  Cell(3)->voltage = -40.0f;
  ActFor(1200);
  EXPECT_FALSE(harpoon->fired) << "not before the cooldown of 1.25 s";
  // This brings the total to 1300 ms, past the cooldown of 1250, so the shot falls about 50 ms
  // before the stretch ends.
  ActFor(100);
  ASSERT_TRUE(harpoon->fired);
  EXPECT_EQ(harpoon->weld, nullptr);
  EXPECT_FALSE(head->body->GetFixtureList()->IsSensor());
  // Impulse m x 50000 along the head's angle, the parent takes the recoil.
  EXPECT_NEAR(head->body->GetLinearVelocity().x, 50000.0f, 1.0f);
  float momentum = head->body->GetMass() * head->body->GetLinearVelocity().x +
                   parent->body->GetMass() * parent->body->GetLinearVelocity().x;
  EXPECT_NEAR(momentum, 0.0f, 1e-2f);

  Cell(3)->voltage = -70.0f;
  // Moved by hand, as no world step carries the head along. At 60 units it is too far out to
  // return to its parent.
  head->body->SetTransform(b2Vec2(60, 0), 0);
  // With the 50 ms already gone since the shot this makes about 2950 ms, just short of 3 s; the
  // next 200 ms go past it.
  ActFor(2900);
  EXPECT_FLOAT_EQ(harpoon->ropeFrequency, 0.05f) << "slack for 3 s";
  ActFor(200);
  EXPECT_FLOAT_EQ(harpoon->ropeFrequency, 4.0f) << "then it reels in";
  EXPECT_TRUE(harpoon->fired) << "still far from its parent";

  b2Body* prey = MakeBox(World(), 60, 5, 1, 1);
  harpoon->Latch(prey->GetFixtureList(), Vector2(0, 0));
  ASSERT_NE(harpoon->latch, nullptr);
  EXPECT_FLOAT_EQ(harpoon->latch->GetLength(), 0.1f);
  EXPECT_TRUE(head->body->GetFixtureList()->IsSensor());
  harpoon->Act();
  EXPECT_EQ(OpenSensory(Cell(2)), 1) << "the Latched cell feels the catch";
  Cell(1)->voltage = -40.0f;
  harpoon->Act();
  EXPECT_EQ(harpoon->latch, nullptr) << "the Release cell lets go";
  // Back to rest, or the next Act would drop the second latch as well.
  Cell(1)->voltage = -70.0f;

  harpoon->Latch(prey->GetFixtureList(), Vector2(0, 0));
  // At 9 units the head is close enough to come back, so only the time since the latch holds it:
  // 1000 ms is too short, 1300 is enough.
  head->body->SetTransform(b2Vec2(9, 0), 0);
  ActFor(1000);
  EXPECT_NE(harpoon->latch, nullptr) << "near, but 1.25 s have not passed since the latch";
  ActFor(300);
  EXPECT_EQ(harpoon->latch, nullptr);
  EXPECT_NE(harpoon->weld, nullptr);
  EXPECT_FALSE(harpoon->fired);
  EXPECT_EQ(head->body->GetPosition().x, parent->body->GetPosition().x);

  Cell(3)->voltage = -40.0f;
  ActFor(1150);  // the return came 50 ms before the end of the last stretch
  EXPECT_FALSE(harpoon->fired) << "again only 1.25 s after the return";
  // The time since the return goes from about 1200 ms to 1300 ms, which puts the two checks on
  // either side of 1250.
  ActFor(100);
  EXPECT_TRUE(harpoon->fired);
}

// Resets from the fullest state, fired and latched at once, and then takes away the bodies that
// the joints were attached to.
TEST_F(HarpoonTest, ResetAndLostPartsLeaveNothingDangling) {
  harpoon->Act();
  Cell(3)->voltage = -40.0f;
  ActFor(1300);
  ASSERT_TRUE(harpoon->fired);
  b2Body* prey = MakeBox(World(), 40, 0, 1, 1);
  harpoon->Latch(prey->GetFixtureList(), Vector2(0, 0));
  harpoon->ResetAttachments();
  EXPECT_EQ(harpoon->latch, nullptr);
  EXPECT_NE(harpoon->weld, nullptr);
  EXPECT_FALSE(harpoon->fired);

  // The world takes the joints with a body: the organ forgets them.
  dish.physics->DestroyBody(prey);
  // Weld and rope end with the parent's body, so both pointers have to be null before any further
  // Act. The next Act finds the parent gone and destroys the head.
  parent->Destroy();
  EXPECT_EQ(harpoon->weld, nullptr);
  EXPECT_EQ(harpoon->rope, nullptr);
  harpoon->Act();
  EXPECT_TRUE(head->destroyed) << "a harpoon whose parent died goes with it";
}

// The latch holds the head where it struck, whatever it struck and wherever
// that body lies.
TEST_F(HarpoonTest, LatchesWhereTheHeadStruck) {
  harpoon->Act();
  enum Target { kWall, kBranch, kItem };
  for (int target = kWall; target <= kItem; ++target) {
    // Drops the latch of the previous target, so the one checked below belongs to this target.
    harpoon->ResetAttachments();
    // The heads strike at x = 40, 70 and 100, and each struck body is centred 1 unit further right
    // and turned by 0.7 rad. Mixing up world and local coordinates would therefore move the anchor
    // far beyond the tolerance of 0.001.
    const b2Vec2 at(40.0f + 30.0f * target, 7.0f);
    b2Body* struck = nullptr;
    if (target == kBranch) {
      struck = AddBranch(at.x + 1, at.y, 1.0f, &other, 0.7f)->body;
    } else {
      struck = MakeBox(World(), at.x + 1, at.y, 1, 1, b2_staticBody);
      struck->SetTransform(struck->GetPosition(), 0.7f);
    }
    if (target == kItem) {
      auto item = std::make_unique<DishItem>();
      item->kind = 1;
      item->body = struck;
      SetBodyItem(struck, item.get());
      dish.AddItem(std::move(item));
    }
    head->body->SetTransform(at, 0.0f);
    b2Fixture* own = head->body->GetFixtureList();
    b2Fixture* hit = struck->GetFixtureList();
    // The touch handlers are called by hand. Branch and item are passed as null, so the latch has
    // to come from the fixtures alone.
    if (target == kWall) harpoon->OnTouchOther(own, head, hit);
    if (target == kBranch) harpoon->OnTouchBranch(own, head, hit, static_cast<Branch*>(nullptr));
    if (target == kItem) harpoon->OnTouchItem(own, head, hit, nullptr);
    ASSERT_NE(harpoon->latch, nullptr) << target;
    EXPECT_NEAR(harpoon->latch->GetAnchorB().x, at.x, 1e-3f) << target;
    EXPECT_NEAR(harpoon->latch->GetAnchorB().y, at.y, 1e-3f) << target;
  }
}

TEST_F(OrganTest, HarpoonCellsGoWhenTheSomasBundleIsFreed) {
  // The soma goes with another branch of a shared organ, or one cell of its
  // bundle goes, while the head lives on: the organ never reads a freed cell,
  // and without its cells it stays loaded.
  float x = 0;
  for (bool wholeBundle : {true, false}) {
    Branch* parent = AddBranch(x, 0, 1.0f);
    Branch* head = AddBranch(x + 3, 0, 0.5f);
    head->SetParent(parent, false);
    x += 100;
    Biobit* soma = BundleSoma(4, 1);
    // A copy, because the bundle and its list may be gone after the Destroy below.
    const std::vector<Biobit*> cells = soma->GetBundle()->members;
    for (Biobit* cell : cells) cell->voltage = -70.0f;
    auto* harpoon = Make<OrganHarpoon>("harpoon", head, soma);
    harpoon->Act();
    ASSERT_EQ(harpoon->fireCell, cells[3]);
    (wholeBundle ? soma : cells[2])->Destroy();
    brain.RemoveDeletedBiobits();
    EXPECT_EQ(harpoon->cell == nullptr, wholeBundle);
    // Written only in this case, since the whole bundle may already be freed in the other. At -40
    // mV the cell would fire the harpoon if the organ still listened to it, and the 1300 ms that
    // follow outlast the cooldown.
    if (!wholeBundle) cells[3]->voltage = -40.0f;  // the Fire cell still stands
    for (int t = 0; t < 1300; t += 10) {
      Advance(10);
      harpoon->Act();
    }
    // Losing one cell clears all three roles, even those whose cells still live.
    EXPECT_EQ(harpoon->fireCell, nullptr) << wholeBundle;
    EXPECT_EQ(harpoon->latchedCell, nullptr) << wholeBundle;
    EXPECT_EQ(harpoon->releaseCell, nullptr) << wholeBundle;
    EXPECT_FALSE(harpoon->fired) << wholeBundle;
  }
}

TEST_F(HarpoonTest, ItsRopeIsDrawnWithTheHead) {
  harpoon->Act();
  Cell(3)->voltage = -40.0f;
  ActFor(1300);
  ASSERT_TRUE(harpoon->fired);
  head->body->SetTransform(b2Vec2(60, 0), 0);
  RecordingScope rec;
  DrawLayer layer;
  // Only the head is drawn, so the rope has to come with its branch and not from a separate call
  // to the organ.
  head->Draw(&layer);
  std::vector<const DrawRecord*> rope;
  for (const DrawRecord& r : rec.backend.Records()) {
    // Picks the rope out by its exact colour, so a change of that colour has to be repeated here
    // or the list stays empty.
    if (r.op == DrawOp::Triangles && r.r == 0.7f && r.g == 0.6f && r.b == 0.25f) rope.push_back(&r);
  }
  ASSERT_EQ(rope.size(), 2u) << "the rope's two triangles, in its colour";
  const auto& v = rope[0]->vertices;
  ASSERT_EQ(v.size(), 3u);
  // Relies on the first two vertices spanning the rope's width, not its length.
  EXPECT_NEAR(std::hypot(v[0].x - v[1].x, v[0].y - v[1].y), 1.0f, 1e-4f) << "1 unit thick";
  float lowest = v[0].x, highest = v[0].x;
  for (const DrawRecord* r : rope) {
    for (const auto& p : r->vertices) {
      lowest = std::min(lowest, p.x);
      highest = std::max(highest, p.x);
    }
  }
  EXPECT_NEAR(lowest, 0.0f, 1e-3f) << "from the parent";
  EXPECT_NEAR(highest, 60.0f, 1e-3f) << "to the head";
}

// Without SetParent the search for a parent fails, and four Acts must still log it a single time.
TEST_F(OrganTest, ParentlessHarpoonSaysSoOnce) {
  auto* harpoon = Make<OrganHarpoon>("harpoon", AddBranch(0, 0), BundleSoma(4, 1));
  for (int i = 0; i < 4; ++i) harpoon->Act();
  EXPECT_EQ(CountLogged("ERROR: Could not find harpoon's parent"), 1);
}

// Its suckers sit at -60 mV, below the -50 mV needed to keep a grip, so they let go as soon as the
// minimum hold is over.
class SuckerTest : public OrganTest {
 protected:
  // A null attach adds no option at all, which the table below expects to act like "all".
  OrganSucker* MakeSucker(float x, const char* attach) {
    Biobit* soma = Soma(1);
    soma->voltage = -60.0f;
    if (attach != nullptr) AddVariant(soma, "attach", attach);
    return Make<OrganSucker>("sucker", AddBranch(x, 0), soma);
  }
  // Live steps of 100 ms.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      Advance(50);
      LiveStep();
    }
  }
};

TEST_F(SuckerTest, AttachChoosesWhatItGrips) {
  enum Target { kWall, kBranch, kPlant, kRock, kPlankton, kMeat, kEgg, kMetal };
  struct Case {
    const char* attach;
    std::vector<bool> grips;  // per target, in enum order
  };
  // Items get their kind from their place after kPlant, so kPlant is kind 0 and kMetal kind 5.
  // Walls and kinds 0 and 5 are gripped under "rock"; branches and kinds 1 to 4 under "biology".
  // The two rows are exact opposites.
  const Case cases[] = {
      {"rock", {true, false, true, false, false, false, false, true}},
      {"biology", {false, true, false, true, true, true, true, false}},
      {"all", {true, true, true, true, true, true, true, true}},
      {nullptr, {true, true, true, true, true, true, true, true}},
      {"none", {false, false, false, false, false, false, false, false}},
  };
  float x = 0;
  for (const Case& c : cases) {
    // x moves on with each target, not each row, so every sucker has a place of its own.
    for (int target = kWall; target <= kMetal; ++target, x += 100) {
      OrganSucker* sucker = MakeSucker(x, c.attach);
      if (target == kWall) {
        MakeBox(World(), x + 1, 0, 1, 1, b2_staticBody);
      } else if (target == kBranch) {
        AddBranch(x + 1, 0, 1.0f, &other);
      } else {
        auto item = std::make_unique<DishItem>();
        item->kind = target - kPlant;
        item->body = MakeBox(World(), x + 1, 0, 1, 1, b2_staticBody);
        SetBodyItem(item->body, item.get());
        dish.AddItem(std::move(item));
      }
      // A grip starts at step 6 and ends at step 10 at this voltage, so 8 steps look in while it
      // holds.
      Run(8);
      EXPECT_EQ(sucker->joint != nullptr, c.grips[static_cast<size_t>(target)])
          << (c.attach ? c.attach : "(none)") << " target " << target;
    }
  }
}

// The grip holds the pad where it touched, whatever it touched and wherever
// that body lies.
TEST_F(SuckerTest, GripsWhereThePadTouched) {
  enum Target { kWall, kBranch, kItem };
  for (int target = kWall; target <= kItem; ++target) {
    const float x = 100.0f * (target + 1);
    OrganSucker* sucker = MakeSucker(x, nullptr);
    if (target == kBranch) {
      AddBranch(x + 1, 0, 1.0f, &other);
    } else {
      b2Body* body = MakeBox(World(), x + 1, 0, 1, 1, b2_staticBody);
      if (target == kItem) {
        auto item = std::make_unique<DishItem>();
        item->kind = 1;
        item->body = body;
        SetBodyItem(body, item.get());
        dish.AddItem(std::move(item));
      }
    }
    Run(6);
    ASSERT_NE(sucker->joint, nullptr) << target;
    const b2Vec2 pad = sucker->branches[0]->body->GetPosition();
    // The touched body is centred 1 unit from where the pad started, so 0.5 tells an anchor at the
    // pad from one at that centre.
    EXPECT_LT((sucker->joint->GetAnchorB() - pad).Length(), 0.5f) << target;
  }
}

// Follows the clock step by step: ready after 5 steps, gripping at the 6th, still holding at the
// 9th, free at the 10th, and gripping again 6 steps later.
TEST_F(SuckerTest, GripsLetsGoAndGripsAgainOnTheClock) {
  OrganSucker* sucker = MakeSucker(0, nullptr);
  MakeBox(World(), 1, 0, 1, 1, b2_staticBody);
  EXPECT_TRUE(sucker->branches[0]->body->GetFixtureList()->IsSensor());
  Run(5);  // the ready timer: 5 steps of 2 x 50 ms
  Run(1);
  ASSERT_NE(sucker->joint, nullptr);
  EXPECT_EQ(OpenSensory(sucker->cell), 1) << "the soma feels the grip";
  Run(3);
  EXPECT_NE(sucker->joint, nullptr) << "held for 0.5 s";
  Run(1);
  EXPECT_EQ(sucker->joint, nullptr) << "-60 mV is below -50: it lets go";
  // The grip kept the pair from colliding; the pair touches anew once it moves.
  sucker->branches[0]->body->SetTransform(b2Vec2(0.5f, 0.0f), 0.0f);
  // The box is static, so contacts are updated only while the pad is awake.
  sucker->branches[0]->body->SetAwake(true);
  Run(5);
  EXPECT_EQ(sucker->joint, nullptr);
  Run(1);
  EXPECT_NE(sucker->joint, nullptr) << "0.5 s later it grips again";
}

TEST_F(SuckerTest, HeldBodyDestroyedMidGripIsReleased) {
  OrganSucker* sucker = MakeSucker(0, nullptr);
  auto item = std::make_unique<DishItem>();
  item->kind = 2;
  item->body = MakeBox(World(), 1, 0, 1, 1);
  SetBodyItem(item->body, item.get());
  DishItem* held = dish.AddItem(std::move(item));
  Run(7);
  ASSERT_NE(sucker->joint, nullptr);
  held->Destroy();
  EXPECT_EQ(sucker->joint, nullptr);
  // The joint is gone at once, but the organ notices only at its next update, where it logs the
  // loss and starts the ready timer.
  Run(1);
  EXPECT_TRUE(Logged("sucker'd body has been destroyed, releasing"));
  EXPECT_EQ(sucker->readyTimer.remaining > 0, true) << "released: it waits before gripping again";
}

TEST_F(SuckerTest, PlacingTheCreatureLetsEveryGripGo) {
  // Added through the creature itself, so that placing the creature concerns this branch.
  Branch* base = own.AddBranch(BranchPoly::Create(&World(), {0, 0}, 0, {Square(1)}, std::nullopt, std::nullopt));
  Biobit* soma = Soma(1);
  soma->voltage = -60.0f;
  auto* sucker = Make<OrganSucker>("sucker", base, soma);
  MakeBox(World(), 1, 0, 1, 1, b2_staticBody);
  Run(7);
  ASSERT_NE(sucker->joint, nullptr);
  // No step follows: the grip has to end within this call, or the joint would tie the moved branch
  // to a box about 70 units away.
  own.SetPosition({50, 50}, 0);
  EXPECT_EQ(sucker->joint, nullptr);
}

}  // namespace
