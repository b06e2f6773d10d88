// A stranger's creature document is held to one table of what a creature can
// need, its load to a time, a memory and a number of lines; past any of them
// it is refused with one line and nothing of it stays in the dish.
#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "bindings/CreatureFileLimits.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/BranchRecord.h"
#include "body/muscles/Photophore.h"
#include "body/physics/PhysicsEngine.h"
#include "platform/LongWork.h"
#include "support/CreatureSamples.h"
#include "support/StrangerCreature.h"
#include "support/TestServices.h"

using nlohmann::ordered_json;
using Limits = CreatureFileLimits;

namespace {

std::string AsText(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

class CreatureFileLimitsTest : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    CreatureDocument::InstallCreatureDocument();
    dish.Init();
    auto creature = SampleCreature(dish, 2, 2);
    good = CreatureDocument::ToJson(*creature);
    creature->Destroy();
    bodies = dish.physics->world->GetBodyCount();
    joints = dish.physics->world->GetJointCount();
  }
  void TearDown() override {
    LongWork::SetSourcesForTests(nullptr, nullptr);
    BindingsTest::TearDown();
  }
  // The dish holds nothing of a refused creature.
  void ExpectNothingStays(const std::string& label) {
    EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies) << label;
    EXPECT_EQ(dish.physics->world->GetJointCount(), joints) << label;
  }

  DishEngine dish{TestServices::Objects()};
  ordered_json good;
  int bodies = 0;
  int joints = 0;
};

// A sprite list of `count` sprites, each holding `children` more down to `depth`.
ordered_json SpriteList(size_t count, size_t children = 0, int depth = 0) {
  ordered_json list = ordered_json::array();
  for (size_t i = 0; i < count; ++i) {
    ordered_json sprite = {{"type", "circle"}};
    if (depth > 0) sprite["cld"] = SpriteList(children, children, depth - 1);
    list.push_back(std::move(sprite));
  }
  return list;
}

// Each row passes one entry of the table by one: refused with its line, by
// the text and by an already parsed document alike (as levels, eggs and
// races hand it over), with nothing built.
TEST_F(CreatureFileLimitsTest, EachEntryOfTheTableRefusesTheDocumentWithItsLine) {
  struct Row {
    const char* what;
    std::function<void(ordered_json&)> change;
    std::string line;
  };
  const Row rows[] = {
      {"values",
       [](ordered_json& d) {
         d[8].push_back({{"junk", ordered_json(Limits::kValues, 0)}});
       },
       "it holds more than 1000000 values"},
      {"keys",
       [](ordered_json& d) {
         for (size_t i = 0; i <= Limits::kKeysPerObject; ++i) d[2][0]["k" + std::to_string(i)] = 0;
       },
       "an object in it has more than 64 keys"},
      {"text", [](ordered_json& d) { d[8][1]["name"] = std::string(Limits::kStringBytes + 1, 'a'); },
       "a text in it is longer than 98304 bytes"},
      {"depth",
       [](ordered_json& d) {
         ordered_json deep = ordered_json::array();
         for (int i = 0; i < Limits::kDepth; ++i) deep = ordered_json::array({deep});
         d[8].push_back(deep);
       },
       "nesting deeper than 64"},
      {"joints", [](ordered_json& d) { d[0] = ordered_json(Limits::kJoints + 1, d[0][0]); },
       "its section [0] has more than 4096 records"},
      {"cell scripts", [](ordered_json& d) { d[5] = ordered_json(Limits::kScriptEntries + 1, 0); },
       "its section [5] has more than 1024 records"},
      {"header", [](ordered_json& d) { d[8] = ordered_json(Limits::kHeaderEntries + 1, 0); },
       "its section [8] has more than 64 records"},
      {"motor units",
       [](ordered_json& d) {
         d[3] = ordered_json::array();
         for (int i = 0; i < 5; ++i) d[3].push_back({{"units", ordered_json(Limits::kMotorUnits / 4, 0)}});
       },
       "its muscles have more than 16384 motor units"},
      {"synapses",
       [](ordered_json& d) {
         for (int i = 0; i < 2; ++i) d[4][i]["syns"] = ordered_json(Limits::kSynapses / 2 + 1, 0);
       },
       "its biobits have more than 16384 synapses"},
      {"lights", [](ordered_json& d) { d[2][0]["lights"] = ordered_json(Limits::kLights + 1, 0); },
       "its branches have more than 4096 lights"},
      {"sprites",
       [](ordered_json& d) {
         for (auto& record : d[2]) record["spr"] = SpriteList(Limits::kSprites / d[2].size() + 1);
       },
       "its branches have more than 4096 sprites"},
      {"sprite children", [](ordered_json& d) { d[2][0]["spr"] = SpriteList(1, Limits::kSpriteChildren + 1, 1); },
       "a sprite has more than 256 children"},
      {"sprite depth", [](ordered_json& d) { d[2][0]["spr"] = SpriteList(1, 1, Limits::kSpriteDepth + 1); },
       "its sprites nest more than 8 deep"},
      {"lids of a photophore",
       [](ordered_json& d) {
         d[9] = ordered_json::array({{{"lids", ordered_json(Limits::kLidsPerPhotophore + 1, 1)}}});
       },
       "a photophore names more than 4096 lights"},
      {"lids",
       [](ordered_json& d) {
         d[9] = ordered_json(Limits::kLids / Limits::kLidsPerPhotophore + 1,
                             {{"lids", ordered_json(Limits::kLidsPerPhotophore, 1)}});
       },
       "its photophores name more than 16384 lights"},
  };
  ASSERT_FALSE(good[0].empty());
  ASSERT_GE(good[4].size(), 2u);
  ASSERT_EQ(good.size(), 10u);
  for (const Row& row : rows) {
    ordered_json document = good;
    row.change(document);
    const std::string expected = "ERROR: refused a creature document: " + row.line;
    logs.clear();
    EXPECT_EQ(CreatureDocument::FromJsonText(AsText(document), dish), nullptr) << row.what;
    EXPECT_TRUE(Logged(expected)) << row.what << ": " << (logs.empty() ? "" : logs.back());
    EXPECT_EQ(ErrorLines(), 1) << row.what;
    logs.clear();
    EXPECT_EQ(CreatureDocument::FromJson(document, dish), nullptr) << row.what;
    EXPECT_TRUE(Logged(expected)) << row.what;
    ExpectNothingStays(row.what);
  }
  // The text itself, before anything is read.
  logs.clear();
  EXPECT_EQ(CreatureDocument::FromJsonText(AsText(good) + std::string(Limits::kTextBytes, ' '), dish), nullptr);
  EXPECT_EQ(ErrorLines(), 1);
}

// "$q" and "$Q" are read in one pass, each pair once, and only in a text
// that holds a "$q".
TEST_F(CreatureFileLimitsTest, QuotedTextsAreReadInOnePass) {
  const std::pair<std::string, std::string> rows[] = {
      {"$q", "\""}, {"a$qb$Qc", "a\"b'c"}, {"$$qq", "$\"q"}, {"$", "$"}, {"$Q$q", "'\""}, {"x$", "x$"},
  };
  for (const auto& [text, read] : rows) EXPECT_EQ(CreatureDocument::Unquoted(text), read) << text;
  // A whole document written that way loads as the plain one.
  std::string quoted = AsText(good);
  for (size_t at = quoted.find('"'); at != std::string::npos; at = quoted.find('"', at)) quoted.replace(at, 1, "$q");
  auto plain = CreatureDocument::FromJsonText(AsText(good), dish);
  auto loaded = CreatureDocument::FromJsonText(quoted, dish);
  ASSERT_TRUE(plain);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(AsText(CreatureDocument::ToJson(*loaded)), AsText(CreatureDocument::ToJson(*plain)));
  plain->Destroy();
  loaded->Destroy();
}

// Joints find their spring, and motor units their joint records, by id in
// one pass: the last spring of an id counts, and every unit naming one id
// binds as the first does, however many records share it.
TEST_F(CreatureFileLimitsTest, RecordsOfOneIdAreFoundOnceAndTheLastCounts) {
  ordered_json document = good;
  ASSERT_FALSE(document[1].empty());
  const int id = document[1][0]["id"].get<int>();
  ordered_json spring = document[1][0];
  spring["k"] = 7.5;
  for (int i = 0; i < 2000; ++i) document[1].push_back(document[1][0]);
  document[1].push_back(spring);
  ASSERT_FALSE(document[3].empty());
  ordered_json& units = document[3][0]["units"];
  const ordered_json unit = units[0];
  for (int i = 0; i < 200; ++i) units.push_back(unit);
  logs.clear();
  auto loaded = CreatureDocument::FromJson(document, dish);
  ASSERT_TRUE(loaded);
  const ordered_json saved = CreatureDocument::ToJson(*loaded);
  bool found = false;
  for (const ordered_json& s : saved[1]) found = found || (s["k"] == 7.5);
  EXPECT_TRUE(found) << "the spring of joint " << id;
  loaded->Destroy();
}

// The whole load is one stretch: past its time it is refused with one line
// wherever it stood, and what it built goes.
TEST_F(CreatureFileLimitsTest, ALoadPastItsTimeIsRefusedAndLeavesNothing) {
  static int64_t now = 0;
  static int64_t step = 0;
  LongWork::SetSourcesForTests([] { return now += step; }, nullptr);
  // Each check moves the clock on: stopped at the first check, and a few
  // checks into the build.
  for (const int64_t ms : {int64_t{5000}, int64_t{400}}) {
    now = 0;
    step = ms;
    logs.clear();
    EXPECT_EQ(CreatureDocument::FromJsonText(AsText(good), dish), nullptr) << ms;
    EXPECT_TRUE(Logged("ERROR: refused a creature document: the load took more than 2000 ms")) << ms;
    EXPECT_EQ(ErrorLines(), 1) << ms;
    ExpectNothingStays(std::to_string(ms));
  }
  step = 0;
  auto loaded = CreatureDocument::FromJsonText(AsText(good), dish);
  ASSERT_TRUE(loaded);
  loaded->Destroy();
}

// Out of memory anywhere in the load, the creature is refused, nothing aborts.
TEST_F(CreatureFileLimitsTest, OutOfMemoryInALoadRefusesTheCreature) {
  for (const char* at : {"+++ LOADING", "+++++ finished creature load"}) {
    bool thrown = false;
    SetLogMirror([&](const std::string& line) {
      logs.push_back(line);
      if (!thrown && line.rfind(at, 0) == 0) {
        thrown = true;
        throw std::bad_alloc();
      }
    });
    logs.clear();
    EXPECT_EQ(CreatureDocument::FromJsonText(AsText(good), dish), nullptr) << at;
    EXPECT_TRUE(thrown) << at;
    EXPECT_TRUE(Logged("ERROR: refused a creature document: it needs more memory than there is")) << at;
    ExpectNothingStays(at);
  }
}

// Out of memory at any line the load prints, each stage's partial work
// included (branches built and not yet the creature's, motor units made,
// joints, photophores), the creature is refused and nothing of it stays in
// the dish. The document has a fault at each stage, so each prints a line.
TEST_F(CreatureFileLimitsTest, OutOfMemoryAtEveryStageLeavesNothing) {
  ordered_json document = good;
  ASSERT_GE(document[2].size(), 3u);
  ASSERT_FALSE(document[3].empty());
  document[2][1]["organ"] = {{"type", "aesthetic"}};
  document[2][2]["spr"] = SpriteList(3, 2, 1);
  ordered_json bad = document[2][1];
  bad["branch"] = 999;
  document[2].insert(document[2].begin() + 2, bad);  // among the built ones
  document[2].push_back(bad);                        // after them all
  document[2][0]["orgid"] = 998;
  document[3][0]["units"].push_back({{"dist", 1}});
  document[3].push_back(3);
  document[0].push_back({{"id", 900}, {"t", 8}, {"A", 0}, {"B", 999}});
  ASSERT_EQ(document.size(), 10u);
  document[9].push_back(4);
  const std::string text = AsText(document);
  size_t lines = 0;
  SetLogMirror([&](const std::string&) { ++lines; });
  auto whole = CreatureDocument::FromJsonText(text, dish);
  ASSERT_TRUE(whole);
  whole->Destroy();
  whole.reset();
  ASSERT_GT(lines, 8u);
  for (size_t n = 1; n < lines; ++n) {
    size_t line = 0;
    SetLogMirror([&](const std::string& said) {
      logs.push_back(said);
      if (++line == n) throw std::bad_alloc();
    });
    logs.clear();
    auto loaded = CreatureDocument::FromJsonText(text, dish);
    const std::string at = std::to_string(n) + ": " + (line >= n ? logs[n - 1] : "(none)");
    EXPECT_EQ(loaded, nullptr) << at;
    if (loaded) loaded->Destroy();
    loaded.reset();
    ExpectNothingStays(at);
  }
}

// Every line a load prints goes through one cap, those printed plain (an
// unknown light script) as well as the game print's; reaching it is said once.
TEST_F(CreatureFileLimitsTest, ALoadPrintsAtMostItsCapOfLines) {
  ordered_json document = good;
  ordered_json lights = ordered_json::array();
  for (int i = 0; i < 250; ++i) lights.push_back({{"id", i}, {"h", 12345}});
  document[2][0]["lights"] = lights;
  testing::internal::CaptureStdout();
  auto loaded = CreatureDocument::FromJsonText(AsText(document), dish);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  loaded->Destroy();
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_LE(lines, static_cast<size_t>(Limits::kLoadLines) + 2);  // the notice, and the creature's removal
  EXPECT_NE(out.find("ERROR: the creature document's load printed more than 200 lines; the rest are not shown"),
            std::string::npos);
}

// Piece boxes overlapping or touching are counted as the physics pairs
// them, up to the cap; a column of pieces apart along it is walked along it.
TEST_F(CreatureFileLimitsTest, OverlappingPiecesAreCountedUpToTheCap) {
  b2World& world = *dish.physics->world;
  // Boxes of half-size 1 at each place, one body each, the last with a
  // second fixture on top of the first.
  auto bodiesAt = [&world](const std::vector<b2Vec2>& places, bool doubled) {
    std::vector<b2Body*> made;
    for (const b2Vec2& place : places) {
      b2BodyDef def;
      def.position = place;
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(1.0f, 1.0f);
      body->CreateFixture(&box, 1.0f);
      made.push_back(body);
    }
    if (doubled && !made.empty()) {
      b2PolygonShape box;
      box.SetAsBox(1.0f, 1.0f);
      made.back()->CreateFixture(&box, 1.0f);
    }
    return made;
  };
  auto column = [](int count, float step, bool alongY) {
    std::vector<b2Vec2> places;
    for (int i = 0; i < count; ++i) places.emplace_back(alongY ? 0.0f : step * i, alongY ? step * i : 0.0f);
    return places;
  };
  struct Row {
    const char* what;
    std::vector<b2Vec2> places;
    bool doubled;
    size_t cap;
    size_t pairs;
  };
  const Row rows[] = {
      {"apart", {{0, 0}, {2.5f, 0}}, false, 10, 0},
      {"touching", {{0, 0}, {2, 2}}, false, 10, 1},
      {"two fixtures of one body", {{0, 0}}, true, 10, 1},
      {"a column apart in y", column(3000, 2.5f, true), false, 10, 0},
      {"a row touching in x", column(3000, 2.0f, false), false, 10000, 2999},
      {"a pile past the cap", column(300, 0.0f, false), false, 1000, 1001},
      {"a pile within it", column(100, 0.0f, true), false, 4950, 4950},
  };
  for (const Row& row : rows) {
    const std::vector<b2Body*> bodies = bodiesAt(row.places, row.doubled);
    EXPECT_EQ(BranchRecord::OverlappingPiecePairs(bodies, row.cap), row.pairs) << row.what;
    for (b2Body* body : bodies) world.DestroyBody(body);
  }
}

// Pieces piled on one another are refused as the creature lies, with one
// line and nothing left; a chain whose pieces touch at its joints and a
// creature spread out over as many branches load.
TEST_F(CreatureFileLimitsTest, ACreatureOfPiledPiecesIsRefused) {
  // Branches of 4 squares (a 3 by 3 square cut in four), from the last
  // record on: each hanging from the one before, `step` along x (3: they
  // touch), or from the core on a grid of `step`.
  auto squares = [](ordered_json& d, int branches, float step, bool chain) {
    ordered_json copy = d[2].back();
    for (const char* key : {"lights", "hull", "marks", "organ", "limb"}) copy.erase(key);
    auto square = [](float x, float y) {
      return ordered_json::array({x, y, x + 1.5, y, x + 1.5, y + 1.5, x, y + 1.5});
    };
    copy["verts"] = {square(-1.5f, -1.5f), square(0, -1.5f), square(0, 0), square(-1.5f, 0)};
    int body = 0;
    for (const ordered_json& branch : d[2]) body = std::max(body, branch.value("body", 0));
    int parent = d[2].back()["branch"].get<int>();
    for (int number = static_cast<int>(d[2].size()); number < branches; ++number) {
      copy["branch"] = number;
      copy["body"] = ++body;
      copy["parent"] = chain ? parent : 0;
      copy["px"] = chain ? step : step * (number % 30);
      copy["py"] = chain ? 0.0f : step * (number / 30);
      for (const char* key : {"pa", "pa0", "la", "lx", "ly"}) copy[key] = 0.0;
      d[2].push_back(copy);
      parent = number;
    }
  };
  struct Row {
    const char* what;
    std::function<void(ordered_json&)> change;
    bool loads;
  };
  const Row rows[] = {
      {"a pile of 1000 branches of 4 pieces", [](ordered_json& d) { OverlappingPieces(d, 1000, 4); }, false},
      {"a chain touching at its joints", [&](ordered_json& d) { squares(d, 1000, 3.0f, true); }, true},
      {"spread out", [&](ordered_json& d) { squares(d, 1000, 4.0f, false); }, true},
  };
  const std::string line = "ERROR: refused a creature document: its pieces overlap in more than " +
                           std::to_string(Limits::kOverlappingPiecePairs) + " pairs";
  for (const Row& row : rows) {
    ordered_json document = good;
    row.change(document);
    ASSERT_EQ(document[2].size(), 1000u) << row.what;
    logs.clear();
    auto loaded = CreatureDocument::FromJsonText(AsText(document), dish);
    EXPECT_EQ(loaded != nullptr, row.loads) << row.what;
    EXPECT_EQ(Logged(line), !row.loads) << row.what;
    if (loaded) {
      EXPECT_EQ(loaded->branches.size(), 1000u) << row.what;
      loaded->Destroy();
    } else {
      EXPECT_EQ(ErrorLines(), 1) << row.what;
    }
    ExpectNothingStays(row.what);
  }
}

// A light a photophore names again is driven once, and written once.
TEST_F(CreatureFileLimitsTest, APhotophoreDrivesEachLightOnce) {
  ordered_json document = good;
  ASSERT_EQ(document[9].size(), 1u);
  ASSERT_EQ(document[9][0]["lids"].size(), 1u);
  const ordered_json lid = document[9][0]["lids"][0];
  document[9][0]["lids"] = ordered_json(120, lid);
  document[9] = ordered_json(100, document[9][0]);
  auto loaded = CreatureDocument::FromJson(document, dish);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->photophores.size(), 100u);
  for (ICreaturePhotophore* held : loaded->photophores) {
    const auto* photophore = dynamic_cast<const Photophore*>(held);
    ASSERT_NE(photophore, nullptr);
    EXPECT_EQ(photophore->lights.size(), 1u);
  }
  EXPECT_EQ(CreatureDocument::ToJson(*loaded)[9][0]["lids"], ordered_json::array({lid}));
  loaded->Destroy();
}

}  // namespace
