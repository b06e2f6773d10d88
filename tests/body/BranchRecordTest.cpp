/*
 * Checks that branches survive the way into JSON records and back, and that damaged records are
 * refused without harming the rest. ToJson takes a branch list and a matching body list and writes
 * parents before their children; FromJson builds new branches in the dish and can report which
 * body each number belongs to. Organs pass through a small fake that both directions call. Log
 * lines are mirrored into the fixture, so a test can count errors; it clears them before a new
 * count.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

#include "app/Log.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/limbs/BranchRecord.h"
#include "geometry/svg/SVG.h"
#include "platform/files/Files.h"
#include "support/AssetCacheReset.h"
#include "support/BoxPolygon.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

using nlohmann::ordered_json;

namespace {

// Compact output with non-ASCII text left as it is; the replace handler substitutes invalid UTF-8,
// where the default would throw.
std::string Text(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// An organ kind that writes {"type": "fake"} and counts its branches.
struct FakeOrgan : IOrgan {
  std::vector<Branch*> branches;
  void Update() override {}
};

class FakeParts : public BranchPartRecords {
 public:
  ordered_json OrganToJson(const IOrgan&) const override { return {{"type", "fake"}}; }
  // An unknown type returns before anything is created, so the branch keeps a null organ. A known
  // one is stored first and then linked through OrganAddBranch, the same path that further
  // branches of the organ take.
  void OrganFromJson(const ordered_json& object, DishEngine&, Brain*, Branch& branch) const override {
    if (object.value("type", "") != "fake") {
      Log("ERROR: unknown organ type");
      return;
    }
    organs.push_back(std::make_unique<FakeOrgan>());
    OrganAddBranch(*organs.back(), branch);
  }
  void OrganAddBranch(IOrgan& organ, Branch& branch) const override {
    // The link is made in both directions. The cast is unchecked, so each organ passed in here
    // must be a FakeOrgan.
    static_cast<FakeOrgan&>(organ).branches.push_back(&branch);
    branch.organ = &organ;
  }
  ordered_json LimbToJson(const Limb&) const override { return ordered_json::object(); }
  Limb* LimbFromJson(const ordered_json&, Branch&) const override { return nullptr; }
  void LimbAddBranch(Limb&, Branch&) const override {}

  // Mutable because the interface's methods are const yet loading has to store what it creates.
  // The organs sit behind unique_ptr, so branch.organ stays valid when the vector grows.
  mutable std::vector<std::unique_ptr<FakeOrgan>> organs;
};

class BranchRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dish.Init();
    SetLogMirror([this](const std::string& m) { logLines.push_back(m); });
  }
  // The mirror captures this and writes to logLines, which is destroyed before the branches and
  // the dish; it must be gone before any of them are torn down.
  void TearDown() override { SetLogMirror(nullptr); }

  // The fixture owns the branch, and the returned pointer is for use within the test. The position
  // is in world coordinates even when a parent is given.
  Branch* Make(Vector2 at, Branch* parent = nullptr) {
    owned.push_back(
        BranchPoly::Create(dish.physics->world.get(), at, 0.0f, {BoxPolygon(2, 1)}, std::nullopt, std::nullopt));
    Branch* b = owned.back().get();
    b->SetHull(std::make_shared<Polygon>(BoxPolygon(2, 1)));
    b->SetParent(parent, false);
    return b;
  }
  // A body's place in this list is the number its branch's record carries, so the order must match
  // the branch list.
  std::vector<b2Body*> Bodies(const std::vector<Branch*>& list) {
    std::vector<b2Body*> bodies;
    for (Branch* b : list) bodies.push_back(b->body);
    return bodies;
  }
  int Errors() const {
    int n = 0;
    // Adds 1 for each line that contains the word, however often it occurs there.
    for (const auto& line : logLines) n += line.find("ERROR") != std::string::npos;
    return n;
  }
  // A minimal valid record.
  static ordered_json Record(int number, int parent, int body) {
    // verts is a list of pieces, each a flat run of x, y pairs; here one piece with four corners,
    // a square of side 2.
    return {{"branch", number},
            {"verts", ordered_json::array({ordered_json::array({-1, -1, 1, -1, 1, 1, -1, 1})})},
            {"parent", parent},
            {"body", body}};
  }

  DishEngine dish{TestServices::Objects()};
  FakeParts parts;
  // Declared after dish and parts, so the branches are destroyed while the physics world and the
  // loaded organs still exist.
  std::vector<std::unique_ptr<Branch>> owned;
  std::vector<std::string> logLines;
};

TEST_F(BranchRecordTest, RecordsFollowTheTreeAndBodiesFollowTheBranchList) {
  Branch* base = Make({0, 0});
  Branch* b = Make({10, 0}, base);
  Branch* a = Make({20, 0}, b);
  // The list order differs from the tree on purpose: a hangs from b but is listed before it. The
  // records come out as base, b, a, while their body numbers still point into this list, hence 0,
  // 2, 1.
  const std::vector<Branch*> list{base, a, b};
  ordered_json records = BranchRecord::ToJson(list, Bodies(list), &parts);
  ASSERT_EQ(records.size(), 3u);
  const int parents[] = {-1, 0, 1};
  const int bodies[] = {0, 2, 1};  // base, B, A
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i]["branch"], i);
    EXPECT_EQ(records[i]["parent"], parents[i]);
    EXPECT_EQ(records[i]["body"], bodies[i]);
  }
  // Positions are written relative to the parent: a stands at 20 and b at 10, which leaves 10.
  EXPECT_FLOAT_EQ(records[2]["px"].get<float>(), 10.0f);

  // A second root follows with its own subtree; no empty slot.
  Branch* loose = Make({50, 0});
  Branch* leaf = Make({60, 0}, loose);
  // loose is listed second, but base's whole subtree is written first, so loose gets record 3 and
  // keeps body 1, and leaf names 3 as its parent.
  const std::vector<Branch*> two{base, loose, leaf, b, a};
  records = BranchRecord::ToJson(two, Bodies(two), &parts);
  ASSERT_EQ(records.size(), 5u);
  for (const auto& r : records) ASSERT_TRUE(r.is_object());
  EXPECT_EQ(records[3]["parent"], -1);
  EXPECT_EQ(records[3]["body"], 1);
  EXPECT_EQ(records[4]["parent"], 3);
}

TEST_F(BranchRecordTest, NumbersAndDefaultsAsWritten) {
  Branch* base = Make({0, 0});
  base->attachPoint = Vector2(0.123456f, -0.123456f);
  base->attachAngle = 2.00004f;
  base->drag = 0.0f;
  base->attachable = false;
  // The text is searched instead of the parsed values, so the written digits count: four decimals,
  // with 2.00004 shortened to 2.0. Fields still at their defaults are left out.
  const std::string text = Text(BranchRecord::ToJson({base}, Bodies({base}), &parts)[0]);
  for (const char* part : {"\"lx\":0.1235", "\"ly\":-0.1235", "\"la\":2.0", "\"drag\":0.0", "\"attach\":false"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  for (const char* absent : {"\"dens\"", "\"fric\"", "\"rest\"", "\"col\"", "\"bouy\"", "\"shape\"", "\"invuln\""})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // Read defaults: no "drag" is no drag at all, no "dens" the default density.
  ordered_json records = ordered_json::array({Record(0, -1, 0)});
  BranchRecord::BodyNumbers bodies;
  auto loaded = BranchRecord::FromJson(records, dish, nullptr, -7, &parts, &bodies);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(bodies, (BranchRecord::BodyNumbers{{0, loaded[0]->body}}));
  EXPECT_EQ(loaded[0]->drag, 0.0f);
  EXPECT_FLOAT_EQ(loaded[0]->Material().density, 0.05f);
  EXPECT_TRUE(loaded[0]->attachable);
  // The group number given to FromJson reaches the fixtures; in Box2D, fixtures that share a
  // negative group never collide with each other.
  EXPECT_EQ(loaded[0]->body->GetFixtureList()->GetFilterData().groupIndex, -7);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(BranchRecordTest, SavingWhatWasLoadedGivesTheSameRecords) {
  Branch* base = Make({5, 5});
  base->colour.SetRgba(0.2f, 0.4f, 0.6f, 1.0f);
  base->buoyancy = 0.5f;
  base->SetMaterial({0.3f, 0.2f, 0.6f});
  base->invisible = true;
  base->AddMuscleMark(std::make_shared<Vector2>(1.5f, -0.25f));
  Branch* arm = Make({9, 5}, base);
  arm->SetAngleDegrees(30.0f);
  arm->invulnerable = true;
  Branch* hand = Make({13, 5}, arm);
  // One organ on two branches: arm, written first, carries the organ itself, and hand refers to it
  // by arm's record number, 1. Loading must therefore create a single organ and link both branches
  // to it.
  FakeOrgan shared;
  parts.OrganAddBranch(shared, *arm);
  parts.OrganAddBranch(shared, *hand);
  const std::vector<Branch*> list{base, arm, hand};
  const ordered_json first = BranchRecord::ToJson(list, Bodies(list), &parts);
  EXPECT_TRUE(first[1].contains("organ"));
  EXPECT_EQ(first[2]["orgid"], 1);

  auto loaded = BranchRecord::FromJson(first, dish, nullptr, 0, &parts);
  ASSERT_EQ(loaded.size(), 3u);
  ASSERT_EQ(parts.organs.size(), 1u);
  EXPECT_EQ(loaded[1]->organ, loaded[2]->organ);
  EXPECT_EQ(loaded[2]->Parent(), loaded[1].get());
  std::vector<Branch*> again{loaded[0].get(), loaded[1].get(), loaded[2].get()};
  // Comparing text also compares key order and written digits, so a value that drifted in rounding
  // on the way through would show.
  EXPECT_EQ(Text(BranchRecord::ToJson(again, Bodies(again), &parts)), Text(first));
  EXPECT_EQ(Errors(), 0);
}

TEST_F(BranchRecordTest, BrokenRecordsAreDroppedWithTheirSubtree) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    ordered_json broken;  // stands in slot 1, under the root; slot 2 hangs from it
  };
  // The record is taken by value, so good stays intact for the next case.
  auto with = [](ordered_json r, const char* key, ordered_json value) {
    r[key] = std::move(value);
    return r;
  };
  const ordered_json good = Record(1, 0, 1);
  // Each case changes one field of a valid record. In the verts cases, four numbers make just two
  // points, five leave an x without its y, and three points on one line enclose no area.
  const Case cases[] = {
      {"branch out of range", with(good, "branch", 7)},
      {"negative branch", with(good, "branch", -1)},
      {"parent out of range", with(good, "parent", 99)},
      {"parent is itself", with(good, "parent", 1)},
      {"two points", with(good, "verts", ordered_json::array({ordered_json::array({0, 0, 1, 1})}))},
      {"odd count", with(good, "verts", ordered_json::array({ordered_json::array({0, 0, 1, 0, 1})}))},
      {"non-finite point", with(good, "verts", ordered_json::array({ordered_json::array({0, 0, 1, 0, inf, 1})}))},
      {"huge point", with(good, "verts", ordered_json::array({ordered_json::array({0, 0, 1e9, 0, 1, 1})}))},
      {"verts not lists", with(good, "verts", ordered_json::array({1, 2, 3}))},
      {"no verts", with(good, "verts", "box")},
      {"collinear", with(good, "verts", ordered_json::array({ordered_json::array({0, 0, 1, 0, 2, 0})}))},
      {"unknown shape", with(good, "shape", 5)},
  };
  for (const Case& c : cases) {
    logLines.clear();
    // Slot 2 is valid in itself but names slot 1 as its parent, so the single branch that remains
    // shows that both were dropped and the root was kept.
    ordered_json records = ordered_json::array({Record(0, -1, 0), c.broken, Record(2, 1, 2)});
    auto loaded = BranchRecord::FromJson(records, dish, nullptr, 0, &parts);
    ASSERT_EQ(loaded.size(), 1u) << c.name;
    EXPECT_GE(Errors(), 1) << c.name;
  }

  // Refused numbers fall back to their defaults with an ERROR line.
  logLines.clear();
  ordered_json odd = Record(0, -1, 0);
  odd["dens"] = -5;
  odd["angle"] = 1e30;
  odd["px"] = -1e6;
  odd.erase("body");
  BranchRecord::BodyNumbers bodies;
  auto loaded = BranchRecord::FromJson(ordered_json::array({odd}), dish, nullptr, 0, &parts, &bodies);
  ASSERT_EQ(loaded.size(), 1u);
  // One line each for density, angle and px; the missing body number is accepted silently and
  // leaves no entry in bodies.
  EXPECT_EQ(Errors(), 3);
  EXPECT_FLOAT_EQ(loaded[0]->Material().density, 0.05f);
  EXPECT_FLOAT_EQ(loaded[0]->GetAngleDegrees(), 0.0f);
  EXPECT_TRUE(bodies.empty());  // never body 0

  // A record that is not an object refuses the whole section, bodies and all.
  logLines.clear();
  // The branch loaded above is still alive and so part of this count. The valid record ahead of
  // the 3 must not leave a body behind.
  const int bodiesBefore = dish.physics->world->GetBodyCount();
  auto none = BranchRecord::FromJson(ordered_json::array({Record(0, -1, 0), 3}), dish, nullptr, 0, &parts);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodiesBefore);
  EXPECT_EQ(Errors(), 1);

  // An unknown organ and an organ reference to nowhere leave the branch bare.
  logLines.clear();
  // Three ways to end without an organ, one error each: a type FakeParts refuses, a reference to
  // record 0, which got no organ, and a reference to record 40, which does not exist.
  ordered_json organs = ordered_json::array({with(Record(0, -1, 0), "organ", {{"type", "../x"}}),
                                             with(Record(1, 0, 1), "orgid", 0), with(Record(2, 0, 2), "orgid", 40)});
  loaded = BranchRecord::FromJson(organs, dish, nullptr, 0, &parts);
  ASSERT_EQ(loaded.size(), 3u);
  for (const auto& b : loaded) EXPECT_EQ(b->organ, nullptr);
  EXPECT_EQ(Errors(), 3);
}

TEST_F(BranchRecordTest, ARoundRecordBecomesTheCoreOutlineAtItsRadius) {
  Files::SetDataRoot(SourceDir() + "/data/");
  // Emptied here so that nothing cached under another data root is used, and again at the end so
  // that later tests do not inherit these assets.
  EmptyAssetCaches();
  ordered_json round = Record(0, -1, 0);
  round.erase("verts");
  round["shape"] = 0;
  round["radius"] = 16;
  auto loaded = BranchRecord::FromJson(ordered_json::array({round}), dish, nullptr, 0, &parts);
  ASSERT_EQ(loaded.size(), 1u);
  SvgRef core = LoadSvgAsset("limbs/core.svg", 0.5f, 0.5f);
  ASSERT_TRUE(core);
  const std::vector<Polygon> outline = Polygon::FromSvgPaths(*core, "base", 1.0f, true);
  ASSERT_FALSE(outline.empty());
  // Radius 16 is scale 1: every piece of the drawing, vertex for vertex.
  const std::vector<b2Fixture*> fixtures = FixturesInOrder(loaded[0]->body);
  ASSERT_EQ(fixtures.size(), outline.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto* shape = static_cast<const b2PolygonShape*>(fixtures[i]->GetShape());
    ASSERT_EQ(static_cast<size_t>(shape->m_count), outline[i].vertices.size()) << i;
    for (int k = 0; k < shape->m_count; ++k) {
      // Box2D rebuilds a polygon's hull and may start it at another corner, so each vertex may
      // match any corner of its piece; the count checked above shows that none was merged away.
      bool found = false;
      for (const auto& v : outline[i].vertices)
        found = found ||
                (std::fabs(v->x - shape->m_vertices[k].x) < 1e-3f && std::fabs(v->y - shape->m_vertices[k].y) < 1e-3f);
      EXPECT_TRUE(found) << "piece " << i << " vertex " << k;
    }
  }
  // The record asked for shape 0, yet the loaded branch reports kind 2.
  EXPECT_EQ(loaded[0]->ShapeKind(), 2);
  EXPECT_EQ(Errors(), 0);
  EmptyAssetCaches();
}

}  // namespace
