// Limb scripts: metadata, the limb.* calls over a limb in a headless dish,
// limbs from drawings, the limb generators and the shipped limbs.
#include <cmath>

#include "BindingsTestKit.h"
#include "FakeLimb.h"
#include "bindings/GeneratorRegistry.h"
#include "bindings/ScriptCache.h"
#include "bindings/LimbGenerator.h"
#include "bindings/LimbScriptInterface.h"
#include "body/physics/JointData.h"
#include "body/limbs/LimbCategories.h"
#include "render/ZelLight.h"
#include "support/TestServices.h"

namespace {

// Gives each test a headless dish and one limb in it. Build() runs a script on that limb, Svg()
// writes the drawings that scripts load, and Named() finds the branches that came out of them.
class LimbScripts : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    // The dish has to be initialised before a script makes bodies in it, and the limb needs its
    // pointer because FakeLimb destroys its joints through dish->physics.
    dish.Init();
    limb.dish = &dish;
  }
  // Loads an inline limb script under the name and runs metadata() and makebranches() on the limb.
  LimbScriptInterface* Build(const std::string& name, const std::string& metadata, const std::string& branches) {
    // The extension is stripped before ".mc" is added, so the name may be given with or without
    // it. Both texts are pasted in as function bodies and need complete statements.
    File("limbs/" + StripExtension(name) + ".mc", "var limb = registerlimb();\nmetadata = func() {\n" + metadata +
                                                      "\n};\nmakebranches = func() {\n" + branches + "\n};\n");
    LimbScriptInterface* script = LimbScriptInterface::Load(name);
    // A script that can't be loaded leaves the limb untouched and gives null. Otherwise metadata()
    // runs before makebranches().
    if (script) {
      script->RunMetadata(limb);
      script->RunMakeBranches(limb, nullptr);
    }
    return script;
  }
  // Each pair becomes a group whose inkscape label is the first text and whose single path is the
  // second. The labels carry the meaning: a branch name, a joint or a mark.
  static std::string Svg(const std::vector<std::pair<std::string, std::string>>& layers) {
    std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="100" height="40">)";
    for (const auto& [layer, path] : layers)
      text += "<g inkscape:label=\"" + layer + "\"><path d=\"" + path + "\"/></g>";
    return text + "</svg>";
  }
  // Finds a branch by where it lies, so a test need not assume its place in the list. A drawn
  // branch sits at the middle of its shape: one spanning x 40 to 70 is found at 55. The first
  // match within 0.01 wins, and null means there is none.
  Branch* Named(float x) const {
    for (Branch* b : limb.Branches()) {
      if (std::fabs(b->GetPosition().x - x) < 0.01f) return b;
    }
    return nullptr;
  }

  // Must stay declared before the limb. Members are destroyed in reverse order, and the limb's
  // destructor still uses the dish to destroy its joints.
  DishEngine dish{TestServices::Objects()};
  FakeLimb limb;
};

// The arguments of add_poly after the parent index: the position 0, 0, then the four corners
// (0,0), (10,0), (10,10) and (0,10) relative to it.
const char* kSquare = "0, 0, 0, 0, 10, 0, 10, 10, 0, 10";

TEST_F(LimbScripts, AddPolyParentsByIndexAndAnswersTheNewIndex) {
  Build("t_limb_poly", "",
        std::string("var r0 = limb.add_poly(-1, ") + kSquare + ");" + "limb.add_poly(-1, 20, 0, 0, 0, 10, 0, 0, 10);" +
            "limb.add_poly(0, 5, 5, 0, 0, 10, 0, 0, 10, 99);" + "limb.add_poly(7, 1, 1, 0, 0, 10, 0, 0, 10);" +
            "limb.add_poly(0, 1, 1, 0, 0, 5, 0, 10, 0);");
  // Five calls give four branches. The corners of the last one, (0,0), (5,0) and (10,0), lie on
  // one line, so it is refused with the error checked at the end.
  ASSERT_EQ(limb.Branches().size(), 4u);
  EXPECT_EQ(limb.Branches()[0]->Parent(), nullptr);
  EXPECT_EQ(limb.Branches()[1]->Parent(), nullptr);  // -1 lies outside the list
  EXPECT_EQ(limb.Branches()[2]->Parent(), limb.Branches()[0]);
  EXPECT_EQ(limb.Branches()[3]->Parent(), nullptr);  // 7 lies outside too
  EXPECT_NEAR(limb.Branches()[2]->GetPosition().x, 5, 1e-4);
  // The odd tenth argument is ignored: a triangle.
  EXPECT_EQ(limb.Branches()[2]->body->GetFixtureList()->GetNext(), nullptr);
  auto* triangle = static_cast<b2PolygonShape*>(limb.Branches()[2]->body->GetFixtureList()->GetShape());
  EXPECT_EQ(triangle->m_count, 3);
  EXPECT_TRUE(Logged("ERROR: limb.add_poly needs at least three vertices around an area"));
}

TEST_F(LimbScripts, CallsTableOverOneLimb) {
  // The state expected after the calls of a row ran on a limb of two squares, the second a child
  // of the first. Indexes and bits out of range are ignored without an error line, which the check
  // after the loop confirms.
  struct Case {
    const char* calls;
    // set_collisioncategory adds a bit and never flips it: 1 | 1<<2 gives 5, however often 2 is
    // passed. Bit 16 does not fit the 16-bit field and changes nothing.
    uint16_t category;
    // set_collisionmask flips a bit: 0xFFFF becomes 0xFFFB after one call with 2, and is 0xFFFF
    // again after a second.
    uint16_t mask;
    int16_t group;
    // Read from the first branch only. set_drag reaches it, while set_shape_drag(1, 4) concerns
    // the second branch and must not show here. A drag given as text counts as 0.
    float drag;
    // A bit for each skipped edge: edge 3 gives 1<<3 = 8, while 32 and -1 leave the bits alone.
    uint32_t skipped;
    // Read from the second branch, which is index 1 in the call. Indexes 2 and 3 name no branch
    // here.
    bool accepts;
  } cases[] = {
      {"limb.set_collisionmask(2); limb.set_collisionmask(2);", 0x0001, 0xFFFF, 0, 1.0f, 0, true},
      {"limb.set_collisionmask(2);", 0x0001, 0xFFFB, 0, 1.0f, 0, true},
      {"limb.set_collisioncategory(2); limb.set_collisioncategory(2); limb.set_collisioncategory(16);", 0x0005, 0xFFFF,
       0, 1.0f, 0, true},
      {"limb.set_collisiongroup(-3); limb.set_collisionmask(-1);", 0x0001, 0xFFFF, -3, 1.0f, 0, true},
      {"limb.set_drag('2');", 0x0001, 0xFFFF, 0, 0.0f, 0, true},
      {"limb.set_drag(2.5); limb.set_shape_drag(1, 4); limb.set_shape_drag(5, 9);", 0x0001, 0xFFFF, 0, 2.5f, 0, true},
      {"limb.set_shape_skipedge(0, 32); limb.set_shape_skipedge(0, 3); limb.set_shape_skipedge(0, -1);", 0x0001, 0xFFFF,
       0, 1.0f, 8, true},
      {"limb.cannot_attach_other_limbs(1, 2, 3);", 0x0001, 0xFFFF, 0, 1.0f, 0, false},
  };
  // Numbers the script files, so no row can be handed a script that was loaded for another. It is
  // raised only in the Load call, after the file was written under the same number.
  int n = 0;
  for (const Case& c : cases) {
    FakeLimb fresh;
    fresh.dish = &dish;
    File("limbs/t_limb_calls" + std::to_string(n) + ".mc",
         std::string("var limb = registerlimb(); metadata = func() {}; makebranches = func() { limb.add_poly(-1, ") +
             kSquare + "); limb.add_poly(0, 20, 0, 0, 0, 10, 0, 10, 10, 0, 10); " + c.calls + " };\n");
    LimbScriptInterface* script = LimbScriptInterface::Load("t_limb_calls" + std::to_string(n++));
    ASSERT_NE(script, nullptr);
    script->RunMakeBranches(fresh, nullptr);
    EXPECT_EQ(fresh.filter.categoryBits, c.category) << c.calls;
    EXPECT_EQ(fresh.filter.maskBits, c.mask) << c.calls;
    EXPECT_EQ(fresh.filter.groupIndex, c.group) << c.calls;
    EXPECT_EQ(fresh.Branches()[0]->drag, c.drag) << c.calls;
    EXPECT_EQ(fresh.Branches()[0]->shieldedEdges, c.skipped) << c.calls;
    EXPECT_EQ(fresh.Branches()[1]->acceptsLimbs, c.accepts) << c.calls;
    EXPECT_EQ(fresh.Branches()[1]->attachable, c.accepts) << c.calls;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(LimbScripts, MetadataNamesTheIconInTheScriptsFolder) {
  struct Case {
    const char* script;
    const char* metadata;
    // Without an icon of its own, a script gets its lower-cased limb name plus "_icon", so "Fin"
    // gives "fin_icon". The script's folder and a slash go in front, even when the folder is
    // empty, hence "/fin_icon". With neither name nor icon set, "ball_icon" stays as it was.
    const char* icon;
    int category;
  } cases[] = {
      {"t_fins/fin.mc", "limb.name = 'Fin';", "t_fins/fin_icon", 0},
      {"t_fin", "limb.name = 'Fin';", "/fin_icon", 0},
      {"t_fins/other", "limb.name = 'Fin'; limb.icon = 'own';", "t_fins/own", 0},
      {"t_fins/sense", "limb.category = senses; limb.scale = limb.scale * 2;", "ball_icon", 2},
  };
  for (const Case& c : cases) {
    // Needs no dish: metadata makes no joints, and only those are destroyed through it.
    FakeLimb fresh;
    File("limbs/" + StripExtension(c.script) + ".mc", std::string("var limb = registerlimb(); metadata = func() { ") +
                                                          c.metadata + " }; makebranches = func() {};\n");
    LimbScriptInterface* script = LimbScriptInterface::Load(c.script);
    ASSERT_NE(script, nullptr) << c.script;
    script->RunMetadata(fresh);
    EXPECT_EQ(fresh.icon, c.icon) << c.script;
    EXPECT_EQ(fresh.category, c.category) << c.script;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(LimbScripts, BadNumbersAndUnknownNamesAreReported) {
  // 1e40 is past the largest float: infinite.
  Build("t_limb_bad", "",
        std::string("var inf = 100000; inf = inf * inf * inf * inf * inf * inf * inf * inf;") + "limb.add_poly(-1, " +
            kSquare +
            "); limb.set_density(inf); limb.set_density(-1); limb.set_drag(inf);"
            "limb.wiggle(); limb.add_poly(-1, 0, 0, 0, 0, inf, 0, 0, 10);");
  EXPECT_TRUE(Logged("ERROR: refused a number that is not finite for limb.set_density"));
  EXPECT_TRUE(Logged("ERROR: refused a negative density for limb.set_density"));
  EXPECT_TRUE(Logged("ERROR: refused a number that is not finite for limb.set_drag"));
  EXPECT_TRUE(Logged("===== ERROR: No context for 'wiggle' found in internal object"));
  // Only the square is there: the second polygon has an infinite corner and was refused whole.
  EXPECT_EQ(limb.Branches().size(), 1u);
  // Neither refused density replaced the value the branch had.
  EXPECT_EQ(limb.Branches()[0]->Material().density, 0.05f);
  ContainGameScriptFaults contained;
  FakeLimb other;
  other.dish = &dish;
  File("limbs/t_limb_count.mc",
       "var limb = registerlimb(); metadata = func() {}; makebranches = func() { limb.add_poly(-1, 0, 0, 0, 0, 10, 0, "
       "0); };\n");
  // After the parent and position only five numbers remain, two corners and half of a third. Too
  // few arguments raise a fault, whereas a polygon without area is only logged.
  EXPECT_THROW(LimbScriptInterface::Load("t_limb_count")->RunMakeBranches(other, nullptr), ScriptFault);
}

TEST_F(LimbScripts, DrawingsBuildBranchesJointsAndMuscleTemplates) {
  // The labels drive the build. "arm_jet" is a branch "arm" with a jet organ,
  // "joint_rmed_body_arm" joins body and arm with type rmed, and "mark_arm_1" is a mark on arm in
  // muscle group 1.
  File("limbs/basic/t_arm.svg", Svg({{"body", "M 0 10 L 40 10 L 40 30 L 0 30 Z"},
                                     {"arm_jet", "M 40 15 L 70 15 L 70 25 L 40 25 Z"},
                                     {"tail", "M 70 15 L 90 15 L 90 25 L 70 25 Z"},
                                     {"joint_rmed_body_arm", "M 39 19 L 41 19 L 41 21 L 39 21 Z"},
                                     {"joint_hinge_arm_tail", "M 69 19 L 71 19 L 71 21 L 69 21 Z"},
                                     {"mark_arm_1", "M 54 16 L 56 16 L 56 18 L 54 18 Z"},
                                     {"mark_body_1", "M 19 11 L 21 11 L 21 13 L 19 13 Z"},
                                     {"mark_tail_1", "M 79 16 L 81 16 L 81 18 L 79 18 Z"},
                                     {"mark_arm_0", "M 60 16 L 62 16 L 62 18 L 60 18 Z"}}));
  Build("t_limb_arm", "", "var result = limb.add_svg('t_arm.svg', 1.0); limb.organ(0, 'sight', 'eye.svg');");
  EXPECT_TRUE(Logged("'hinge' is not a valid svg connection, default to weld"));
  ASSERT_EQ(limb.Branches().size(), 3u);
  Branch* body = limb.Branches()[0];
  Branch* arm = Named(55);
  Branch* tail = Named(80);
  ASSERT_NE(arm, nullptr);
  ASSERT_NE(tail, nullptr);
  EXPECT_NEAR(body->GetPosition().x, 20, 1e-4);
  EXPECT_EQ(body->Parent(), nullptr);
  EXPECT_EQ(arm->Parent(), body);
  EXPECT_EQ(tail->Parent(), arm);
  ASSERT_TRUE(body->attachPoint.has_value());
  EXPECT_NEAR(body->attachPoint->x, 20, 1e-4);
  // Indexing the map adds an empty text for a branch without an organ, so a missing organ fails
  // the comparison and does not crash.
  EXPECT_EQ(limb.organs[arm], "jet");
  EXPECT_EQ(limb.organs[body], "sight");
  EXPECT_EQ(limb.graphic, "eye.svg");

  ASSERT_EQ(limb.joints.size(), 2u);
  // The order of the two joints is left open. The other one is the weld that stands in for the
  // unknown type "hinge".
  b2Joint* revolute = limb.joints[0]->GetType() == e_revoluteJoint ? limb.joints[0] : limb.joints[1];
  ASSERT_EQ(revolute->GetType(), e_revoluteJoint);
  EXPECT_EQ(revolute->GetBodyA(), body->body);
  const JointData* data = JointDataOf(revolute);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->k, 250000.0f);
  EXPECT_EQ(data->damp, 256.0f);
  // The limit is 115 degrees, turned into radians: about 2.007.
  EXPECT_NEAR(static_cast<b2RevoluteJoint*>(revolute)->GetUpperLimit(), 115.0f * 0.0174533f, 1e-4);
  // The anchor is the middle of the joint's drawn square, which spans x 39 to 41.
  EXPECT_NEAR(revolute->GetAnchorA().x, 40, 1e-3);

  // Group 1 pairs arm-body and body-tail in name order; anchors end relative to their branches.
  ASSERT_EQ(limb.specs.size(), 2u);
  EXPECT_EQ(limb.specs[0].branchA, arm);
  EXPECT_EQ(limb.specs[0].branchB, body);
  EXPECT_EQ(limb.specs[1].branchA, body);
  EXPECT_EQ(limb.specs[1].branchB, tail);
  // Anchors are relative to the middle of the branch. The arm's mark is centred on (55, 17) and
  // the arm on (55, 20), which gives (0, -3). The tail's mark at (80, 17) against (80, 20) gives
  // the same y.
  EXPECT_NEAR(limb.specs[0].anchorA->x, 0, 1e-4);
  EXPECT_NEAR(limb.specs[1].anchorB->y, -3, 1e-4);
  EXPECT_EQ(arm->MuscleMarks().size(), 2u);  // mark_arm_0 is a mark without a muscle
  // The template shares its anchor with the branch's mark.
  bool shared = false;
  for (const MuscleMark& mark : arm->MuscleMarks()) shared = shared || mark.local == limb.specs[0].anchorA;
  EXPECT_TRUE(shared);
}

TEST_F(LimbScripts, JointTypesRAndNoneAndDrawingsWithoutARoot) {
  File("limbs/basic/t_free.svg", Svg({{"a", "M 0 10 L 40 10 L 40 30 L 0 30 Z"},
                                      {"b", "M 40 10 L 80 10 L 80 30 L 40 30 Z"},
                                      {"c", "M 80 10 L 99 10 L 99 30 L 80 30 Z"},
                                      {"joint_r_a_b", "M 39 19 L 41 19 L 41 21 L 39 21 Z"},
                                      {"joint_none_b_c", "M 79 19 L 81 19 L 81 21 L 79 21 Z"}}));
  Build("t_limb_free", "", "limb.add_svg('t_free.svg', 1);");
  ASSERT_EQ(limb.joints.size(), 1u);
  // Type r still makes a joint, but one with no stiffness and a damping of 1.
  EXPECT_EQ(JointDataOf(limb.joints[0])->k, 0.0f);
  EXPECT_EQ(JointDataOf(limb.joints[0])->damp, 1.0f);
  ASSERT_EQ(limb.Branches().size(), 3u);
  EXPECT_EQ(limb.Branches()[2]->Parent(), limb.Branches()[1]);  // linked without a joint

  // A drawing without a branch answers -1; a generator then makes no limb.
  File("limbs/basic/t_none.svg", Svg({{"joint_w_a_b", "M 39 19 L 41 19 L 41 21 L 39 21 Z"}}));
  File("limbs/t_limb_none.mc",
       "var limb = registerlimb(); metadata = func() { limb.name = 'none'; };"
       "makebranches = func() { var r = limb.add_svg('t_none.svg', 1); };\n");
  LimbGenerator generator;
  generator.LoadScript("t_limb_none");
  FakeLimb empty;
  // The limb must be cleared on failure. The count of 1 below comes from inside MakeLimb, as the
  // limb's own destructor has not run yet.
  EXPECT_FALSE(generator.MakeLimb(empty, dish, -1, 1.0f));
  EXPECT_EQ(empty.destroyed, 1);
  EXPECT_TRUE(Logged("ERROR: the limb drawing has no branch without a parent"));
}

TEST_F(LimbScripts, RefusedLimbNames) {
  for (const char* name : {"../x", "a/b/c", "", "/x", "t_limb_unlisted", "a b"}) {
    // Without this, a line logged for an earlier name could satisfy the check.
    logs.clear();
    EXPECT_EQ(FindLimbGenerator(name), nullptr) << name;
    EXPECT_TRUE(Logged("ERROR: could not make script for limb file '" + std::string(name) + "'")) << name;
  }
}

TEST_F(LimbScripts, ShippedLimbsBuildHeadless) {
  GeneratorManager registry;
  registry.folder = "limbs";
  registry.LoadAll();
  const std::vector<std::string> names = registry.ListGenerators();
  EXPECT_EQ(names, std::vector<std::string>({"balance", "balloon", "eye", "feeler", "fin", "frill", "grazer", "harpoon",
                                             "jet", "larynx", "mouth", "paddle", "ribbon", "segment", "sucker", "tail",
                                             "tooth", "whisker"}));
  // Loaded twice, each icon is known once, after "ball_icon".
  registry.LoadAll();
  EXPECT_EQ(KnownLimbIcons().front(), "ball_icon");
  for (const char* icon :
       {"basic/fin_icon", "organs/jet_icon", "senses/eye_icon", "decoration/frill_icon", "organs/mouth_icon",
        "organs/grazer_icon", "organs/tooth_icon", "organs/harpoon_icon", "organs/sucker_icon", "organs/balloon_icon",
        "basic/tail_icon", "organs/larynx_icon", "senses/whisker_icon"}) {
    EXPECT_EQ(std::count(KnownLimbIcons().begin(), KnownLimbIcons().end(), icon), 1) << icon;
  }
  for (const std::string& name : names) {
    LimbGenerator* generator = registry.Find(name);
    ASSERT_NE(generator, nullptr) << name;
    EXPECT_NE(std::find(KnownLimbIcons().begin(), KnownLimbIcons().end(), generator->GetIcon()),
              KnownLimbIcons().end());
    EXPECT_FALSE(LoadTextAsset("limbs/" + generator->GetIcon() + ".png").empty()) << name;
    // Its dish is not set here, yet its destructor destroys the joints through it, so this relies
    // on MakeLimb having set the pointer.
    FakeLimb built;
    ASSERT_TRUE(generator->MakeLimb(built, dish, -1, 1.0f)) << name;
    int roots = 0;
    for (Branch* branch : built.Branches()) {
      roots += branch->Parent() == nullptr;
      // The group is the -1 passed to MakeLimb. Box2D never lets two fixtures of the same negative
      // group collide, so the branches of one limb pass through each other.
      EXPECT_EQ(branch->body->GetFixtureList()->GetFilterData().groupIndex, -1) << name;
      for (b2Fixture* f = branch->body->GetFixtureList(); f; f = f->GetNext()) {
        auto* shape = static_cast<b2PolygonShape*>(f->GetShape());
        EXPECT_GE(shape->m_count, 3) << name;
        // Box2D's usual limit of corners for one polygon; an outline with more has to be split
        // over several fixtures.
        EXPECT_LE(shape->m_count, 8) << name;
        b2MassData mass;
        // With a density of 1 the mass equals the area, so a positive mass shows that the polygon
        // has not collapsed to a line.
        shape->ComputeMass(&mass, 1.0f);
        EXPECT_GT(mass.mass, 0.0f) << name;
      }
    }
    // Exactly one branch has no parent, and the next check wants it first in the list.
    EXPECT_EQ(roots, 1) << name;
    EXPECT_EQ(built.Branches()[0]->Parent(), nullptr) << name;
    EXPECT_FALSE(built.joints.empty()) << name;
    EXPECT_GE(built.specs.size(), 1u) << name;
    size_t lights = 0;
    for (Branch* branch : built.Branches()) lights += branch->lights.size();
    EXPECT_EQ(lights, name == "frill" ? 1u : 0u) << name;
    // These limbs have no organ; each of the others must have exactly one.
    const std::set<std::string> plain{"fin", "tail", "ribbon", "segment", "paddle"};
    EXPECT_EQ(built.organs.size(), plain.count(name) ? 0u : 1u) << name;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
