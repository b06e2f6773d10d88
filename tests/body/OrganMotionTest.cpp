/*
 * Checks that jets, balloons and orientation organs turn cell voltages into motion and motion into
 * cell signals. The tests set a soma's voltage or a branch's angle, call Act and read the result
 * from the branch, the organ or the open channels. The world is not stepped, so forces queued by a
 * jet stay in pendingForces until a test clears them. Jet throttle, balloon inflation and the
 * orientation reference carry over between calls, so the order of Acts matters.
 */
#include <cmath>

#include "body/organs/OrganBalloon.h"
#include "body/organs/OrganJet.h"
#include "body/organs/OrganOrientation.h"
#include "body/OrganTestKit.h"
#include "render/particles/ParticleEmitters.h"

namespace {

// Thrust follows the change of the throttle, not its level. The first push is 5 x 0.05 x 100000 =
// 25000, negative because it points against the branch angle of 0.
TEST_F(OrganTest, JetPushesOnARisingThrottleAndPullsBackOnAFallingOne) {
  Biobit* soma = Soma(0);
  soma->voltage = -60.0f;
  Branch* a = AddBranch(0, 0);
  auto* jet = Make<OrganJet>("jet", a, soma);
  Branch* b = AddBranch(10, 0);
  jet->AddBranch(b);
  jet->Act();
  EXPECT_EQ(jet->throttle, 0.0f);
  EXPECT_TRUE(a->pendingForces.empty());
  EXPECT_FALSE(jet->bubbles->active);

  soma->voltage = -50.0f;
  jet->Act();
  EXPECT_TRUE(a->pendingForces.empty());
  soma->voltage = 10.0f;
  jet->Act();
  EXPECT_FLOAT_EQ(jet->throttle, 0.05f);
  for (Branch* branch : {a, b}) {
    ASSERT_EQ(branch->pendingForces.size(), 1u) << "every branch gets the whole thrust";
    EXPECT_NEAR(branch->pendingForces[0].x, -25000.0f, 1.0f) << "pushed opposite to the branch angle";
    EXPECT_NEAR(branch->pendingForces[0].y, 0.0f, 1.0f);
  }
  ASSERT_TRUE(jet->bubbles->active);
  // Speed 0.05 x 250 along the angle, amount 0.1.
  EXPECT_NEAR(jet->bubbles->variations.velocityRangeX.x, 0.7f * 12.5f, 1e-3f);
  EXPECT_EQ(jet->bubbles->countRange.x, 3.0f);
  EXPECT_EQ(jet->bubbles->countRange.y, 7.0f);
  EXPECT_NEAR(jet->bubbles->position.x, 18.0f, 1e-4f) << "the exhaust side of the last branch";

  int calls = 1;
  float last = 0.05f;
  // Clears the queue before each Act and stops at the first one that queues nothing, so last holds
  // the change that was too small to push. The limit of 1000 keeps a throttle that never settles
  // from hanging the test.
  while (!a->pendingForces.empty() && calls < 1000) {
    a->pendingForces.clear();
    float before = jet->throttle;
    jet->Act();
    last = jet->throttle - before;
    ++calls;
  }
  EXPECT_LT(calls, 1000);
  EXPECT_LE(std::fabs(last), 0.003f) << "the force stops once the throttle settles";
  EXPECT_FALSE(jet->bubbles->active);

  // The queue has to be empty here for the count of one below to mean the reverse pull.
  a->pendingForces.clear();
  soma->voltage = -80.0f;
  float before = jet->throttle;
  jet->Act();
  float delta = jet->throttle - before;
  ASSERT_LT(delta, -0.003f);
  ASSERT_EQ(a->pendingForces.size(), 1u);
  EXPECT_NEAR(a->pendingForces[0].x, -5.0f * delta * 100000.0f * 0.3f, 1.0f) << "a reverse pull at 30 %";
  EXPECT_FALSE(jet->bubbles->active);
}

TEST_F(OrganTest, BalloonBuoyancyFollowsTheVoltageAtOnceAndItsLookEases) {
  struct Case {
    float voltage;
    float slider;  // 0: no option
    float buoyancy;
  };
  // Without the option the buoyancy goes down in whole levels, from 0 at -90 mV through -1, -2 and
  // -3 to -4 at 5 mV. The slider multiplies the level: -74 mV gives -1, and with 0.5 it gives
  // -0.5.
  const Case cases[] = {{-74.0f, 0.0f, -1.0f}, {-74.0f, 0.5f, -0.5f}, {-39.0f, 1.0f, -3.0f},
                        {-90.0f, 0.0f, 0.0f},  {-68.0f, 0.0f, -2.0f}, {5.0f, 0.0f, -4.0f}};
  for (const Case& c : cases) {
    Biobit* soma = Soma(0);
    if (c.slider != 0.0f) AddSlider(soma, "bouyancy", c.slider);
    soma->voltage = c.voltage;
    Branch* branch = AddBranch(0, 0);
    auto* balloon = Make<OrganBalloon>("balloon", branch, soma);
    balloon->Act();
    EXPECT_NEAR(branch->buoyancy, c.buoyancy, 1e-5f) << c.voltage << " " << c.slider;
  }
  Biobit* soma = Soma(0);
  soma->voltage = -39.0f;
  Branch* branch = AddBranch(0, 0);
  // The sprites have to exist before Act, which passes 0.3 of the inflation on to their scale.
  branch->MakeFixtureSprites();
  auto* balloon = Make<OrganBalloon>("balloon", branch, soma);
  balloon->Act();
  // At 60 updates per second the frame factor is 0.5: 1 + 0.5 x 0.1 x 0.5.
  EXPECT_NEAR(balloon->inflation, 1.025f, 1e-6f);
  ASSERT_FALSE(branch->FixtureSprites().empty());
  EXPECT_NEAR(branch->FixtureSprites()[0]->scale, 1.0f + 0.025f * 0.3f, 1e-5f);

  // The id -1 matches no soma, so Act has no voltage to work from.
  auto orphan = CreateOrganByName(&dish, branch, "balloon", &brain, -1);
  branch->buoyancy = 0.7f;
  orphan->Act();
  EXPECT_EQ(branch->buoyancy, 0.7f) << "without a soma the buoyancy stays";
}

// The directions lie 60 degrees apart, with cell 6 at 300 and cell 1 at 0. The first Act takes its
// start as direction 300, so a turn of 60 reaches 360, which is cell 1 again.
TEST_F(OrganTest, OrientationStimulatesTheDirectionCellsByTheirDistance) {
  Biobit* soma = BundleSoma(7, 10);
  Branch* branch = AddBranch(0, 0);
  auto* organ = Make<OrganOrientation>("orientation", branch, soma);
  const auto& cells = soma->GetBundle()->members;
  organ->Act();
  EXPECT_FLOAT_EQ(organ->referenceAngle, -300.0f);
  EXPECT_EQ(OpenSensory(cells[6]), 10) << "the cell of direction 300 at the start";
  EXPECT_EQ(OpenSensory(cells[1]), 1) << "even a cell far off opens one channel";

  struct Case {
    float turned;  // degrees the creature turned since the first Act
    size_t cell;
    int opened;  // of 10
  };
  // Channels open by closeness: 19.5 degrees off opens 6, 30 opens 3 and 40 opens 1. Turning by
  // -30 gives 270, halfway between cells 5 and 6, hence 3.
  const Case cases[] = {{19.5f, 6, 6}, {30.0f, 6, 3}, {40.0f, 6, 1}, {19.5f, 1, 1}, {-30.0f, 5, 3}, {60.0f, 1, 10}};
  for (const Case& c : cases) {
    // Channels opened by the previous row would otherwise be counted again.
    for (Biobit* cell : cells) CloseAll(cell);
    branch->SetAngleDegrees(-c.turned);
    organ->Act();
    EXPECT_EQ(OpenSensory(cells[c.cell]), c.opened) << c.turned << " cell " << c.cell;
  }

  auto lost = CreateOrganByName(&dish, nullptr, "orientation", &brain, soma->Id());
  auto& unplaced = dynamic_cast<OrganOrientation&>(*lost);
  EXPECT_EQ(unplaced.GetAngle(), -1.0f);
  unplaced.Act();
  // The reference is the first angle less 300, and without a branch that angle is -1.
  EXPECT_EQ(unplaced.referenceAngle, -301.0f);
}

// Making the organs is enough to log the complaint, with no Act needed. The log is cleared first
// so that only these two count.
TEST_F(OrganTest, BundleOrgansMarkTheirCellsOrComplainOnce) {
  logs.clear();
  organs.push_back(CreateOrganByName(&dish, nullptr, "orientation", &brain, 0));
  organs.push_back(CreateOrganByName(&dish, nullptr, "harpoon", &brain, 0));
  EXPECT_EQ(CountLogged("ERROR: orientation cell isn't base of a bundle!"), 1);
  EXPECT_EQ(CountLogged("ERROR: harpoon cell isn't base of a bundle!"), 1);
}

}  // namespace
