// The creature document: its sections, joints, round trips and refusals.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "../../tools/creaturecheck/HeadlessDish.h"
#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "body/limbs/Branch.h"
#include "body/muscles/Muscle.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/organs/OrganMouth.h"
#include "body/organs/OrganTooth.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "support/CreatureSamples.h"
#include "support/TestServices.h"

using nlohmann::ordered_json;

namespace {

std::string Text(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

class CreatureDocumentTest : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    CreatureDocument::InstallCreatureDocument();
    dish.Init();
  }
  b2World& World() { return *dish.physics->world; }
  // The joint of a loaded creature (none when there is no joint).
  static b2RevoluteJoint* Revolute(const Creature& c) {
    for (b2Joint* j : c.joints)
      if (j->GetType() == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j);
    return nullptr;
  }

  // The document a creature kept loads again without a word into the same
  // creature; both are destroyed.
  void ExpectItsDocumentLoadsAgainQuietly(Creature* loaded) {
    logs.clear();
    auto again = CreatureDocument::FromJson(*loaded->cachedJson, dish);
    ASSERT_TRUE(again);
    EXPECT_EQ(ErrorLines(), 0);
    EXPECT_EQ(Text(CreatureDocument::ToJson(*again)), Text(CreatureDocument::ToJson(*loaded)));
    loaded->Destroy();
    again->Destroy();
  }

  DishEngine dish{TestServices::Objects()};
};

TEST_F(CreatureDocumentTest, ACoreOnlyCreatureWritesItsSections) {
  auto creature = Creature::CreateDefault(&dish);
  ASSERT_TRUE(creature->cachedJson.has_value());
  const ordered_json doc = CreatureDocument::ToJson(*creature);
  ASSERT_EQ(doc.size(), 10u);
  for (int i : {0, 1, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(Text(doc[i]), "[]") << i;
  EXPECT_EQ(doc[2].size(), 1u);
  EXPECT_EQ(Text(doc[8]), R"([{"version":"0.7.18"},{"name":""}])");
  EXPECT_EQ(Text(*creature->cachedJson), Text(doc));
}

TEST_F(CreatureDocumentTest, JointRecordsAndTheirFreedom) {
  auto creature = SampleCreature(dish, 1, 0);
  const ordered_json doc = CreatureDocument::ToJson(*creature);
  ASSERT_EQ(doc[0].size(), 4u);  // the revolute, the weld, then the muscle's two units
  const std::string revolute = Text(doc[0][0]);
  for (const char* part : {"\"t\":1", "\"A\":1", "\"B\":0", "\"1x\":-7.0", "\"1y\":0.1235", "\"f\":30.0"})
    EXPECT_NE(revolute.find(part), std::string::npos) << part << " in " << revolute;
  EXPECT_EQ(doc[0][1]["t"], 8);
  EXPECT_EQ(doc[0][3]["t"], 3);
  EXPECT_EQ(doc[3][0]["units"][1]["id"], 3);
  ASSERT_EQ(doc[1].size(), 1u);
  EXPECT_EQ(doc[1][0]["id"], 0);

  struct Case {
    ordered_json freedom;
    ordered_json f;
    float limit;
    int errors;
  };
  const Case cases[] = {{45, 90, 45.0f, 0},      {nullptr, nullptr, 180.0f, 0}, {nullptr, -20, 20.0f, 0},
                        {nullptr, 0, 180.0f, 1}, {nullptr, 1e9, 180.0f, 2},     {"x", 60, 180.0f, 1}};
  for (const Case& c : cases) {
    ordered_json changed = doc;
    ordered_json& record = changed[0][0];
    record.erase("f");
    if (!c.freedom.is_null()) record["freedom"] = c.freedom;
    if (!c.f.is_null()) record["f"] = c.f;
    logs.clear();
    auto loaded = CreatureDocument::FromJson(changed, dish);
    ASSERT_TRUE(loaded);
    ASSERT_NE(Revolute(*loaded), nullptr);
    EXPECT_NEAR(Revolute(*loaded)->GetUpperLimit() / 0.017453292f, c.limit, 1e-3f) << Text(record);
    EXPECT_EQ(ErrorLines(), c.errors) << Text(record);
    loaded->Destroy();
  }
}

TEST_F(CreatureDocumentTest, SaveLoadSaveGivesTheSameText) {
  auto creature = SampleCreature(dish, 3, 6);
  creature->SetPosition(Vector2(), 0.0f);
  const std::string first = CreatureDocument::ToJsonText(*creature);
  auto loaded = CreatureDocument::FromJsonText(first, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->branches.size(), creature->branches.size());
  EXPECT_EQ(loaded->joints.size(), creature->joints.size());
  EXPECT_EQ(loaded->brain->Biobits().size(), 6u);  // the somas of 3 muscles and a photophore among them
  EXPECT_EQ(loaded->muscles.size(), 3u);
  EXPECT_EQ(loaded->photophores.size(), 1u);
  EXPECT_EQ(loaded->baseBranch, loaded->branches.front());
  EXPECT_EQ(CreatureDocument::ToJsonText(*loaded), first);
  EXPECT_EQ(ErrorLines(), 0);

  // The escaped form loads as the plain one; "$Q" alone is left as it is.
  std::string escaped = first;
  for (size_t at = escaped.find('"'); at != std::string::npos; at = escaped.find('"', at)) escaped.replace(at, 1, "$q");
  auto fromEscaped = CreatureDocument::FromJsonText(escaped, dish);
  ASSERT_TRUE(fromEscaped);
  EXPECT_EQ(CreatureDocument::ToJsonText(*fromEscaped), first);
  ordered_json withExtra = ordered_json::parse(first);
  withExtra.push_back("it$Qs");
  auto kept = CreatureDocument::FromJsonText(Text(withExtra), dish);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept->cachedJson)[10], "it$Qs");
}

TEST_F(CreatureDocumentTest, ASomaDestroyedThisFrameIsNamedByNoRecord) {
  auto creature = SampleCreature(dish, 3, 6);
  auto* muscle = dynamic_cast<Muscle*>(creature->muscles.front());
  ASSERT_NE(muscle->cell, nullptr);
  muscle->cell->Destroy();  // freed at the brain's next update, after this save
  const ordered_json document = CreatureDocument::ToJson(*creature);
  EXPECT_FALSE(document[3][0].contains("cell")) << document[3][0].dump();
  EXPECT_EQ(document[4].size(), creature->brain->Biobits().size());
  logs.clear();
  auto loaded = CreatureDocument::FromJson(document, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(dynamic_cast<Muscle*>(loaded->muscles.front())->cell, nullptr);
  EXPECT_TRUE(logs.end() == std::find_if(logs.begin(), logs.end(),
                                         [](const std::string& l) { return l.find("FAILED") != std::string::npos; }))
      << "a muscle without a neuron is no missing one";
  EXPECT_EQ(ErrorLines(), 0);
}

// The sample creature with six limbs carrying every organ kind, the core a
// mouth and the first limb one jet on both its branches.
std::unique_ptr<Creature> OrganCreature(DishEngine& dish) {
  auto creature = SampleCreature(dish, 6, 0);
  Creature& c = *creature;
  std::vector<Branch*> uppers;
  std::vector<Branch*> lowers;
  for (Branch* b : c.branches)
    if (b->Parent() == c.baseBranch) uppers.push_back(b);
  for (Branch* upper : uppers)
    for (Branch* b : c.branches)
      if (b->Parent() == upper) lowers.push_back(b);
  auto add = [&](Branch* branch, const char* name) {
    auto organ = CreateOrganByName(&dish, branch, name, c.brain.get(), 0);
    EXPECT_NE(organ, nullptr) << name;
    Organ* made = organ.get();
    c.AdoptOrgan(std::move(organ));
    return made;
  };
  add(c.baseBranch, "eat");
  add(uppers.at(0), "jet")->AddBranch(lowers.at(0));
  const char* const pairs[][2] = {{"sight", "harpoon"},
                                  {"touchsensor", "tooth"},
                                  {"balloon", "sucker"},
                                  {"orientation", "larynx_1"},
                                  {"aesthetic", "eatveggie"}};
  for (size_t i = 0; i < 5; ++i) {
    add(uppers.at(i + 1), pairs[i][0]);
    Organ* lower = add(lowers.at(i + 1), pairs[i][1]);
    if (auto* tooth = dynamic_cast<OrganTooth*>(lower)) tooth->damage = 3.5f;
    if (auto* mouth = dynamic_cast<OrganMouth*>(lower)) mouth->carnivore = false;
  }
  c.SetPosition(Vector2(), 0.0f);
  return creature;
}

TEST_F(CreatureDocumentTest, OrganRecordsLoadAndSaveAsTheyWere) {
  auto creature = OrganCreature(dish);
  const std::string first = CreatureDocument::ToJsonText(*creature);
  logs.clear();
  auto loaded = CreatureDocument::FromJsonText(first, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ErrorLines(), 0);
  EXPECT_EQ(CreatureDocument::ToJsonText(*loaded), first);
  EXPECT_EQ(loaded->HeldOrganCount(), 12u);

  const ordered_json doc = ordered_json::parse(first);
  std::map<std::string, ordered_json> byType;
  int shared = 0;
  for (const ordered_json& record : doc[2]) {
    if (record.contains("organ")) byType[record["organ"]["type"]] = record["organ"];
    shared += record.contains("orgid") ? 1 : 0;
  }
  EXPECT_EQ(byType.size(), 12u);
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(byType["eatveggie"]["carni"], false);
  EXPECT_EQ(byType["eat"]["herbi"], true);
  EXPECT_EQ(byType["tooth"]["damage"], 3.5);
  EXPECT_EQ(byType["touchsensor"]["intangible"], true);
  for (const char* cellless : {"eat", "eatveggie", "tooth", "aesthetic"})
    EXPECT_FALSE(byType[cellless].contains("cell"));
  for (const auto& [type, record] : byType) {
    if (!record.contains("cell")) continue;
    const Biobit* soma = loaded->brain->FindBiobit(record["cell"]);
    ASSERT_NE(soma, nullptr) << type;
    EXPECT_NE(soma->GetRelay(), nullptr) << type;
  }
  Branch* jetted = nullptr;
  for (Branch* b : loaded->branches) {
    if (b->organ == nullptr || dynamic_cast<Organ*>(b->organ)->type != "jet") continue;
    if (jetted != nullptr) {
      EXPECT_EQ(b->organ, jetted->organ) << "one jet on two branches";
    }
    jetted = b;
  }
  EXPECT_NE(jetted, nullptr);

  // An unknown or missing type leaves its branch bare, and a branch naming it gets nothing.
  ordered_json changed = doc;
  for (ordered_json& record : changed[2]) {
    if (record.contains("organ") && record["organ"]["type"] == "jet") record["organ"]["type"] = "veggie";
    if (record.contains("organ") && record["organ"]["type"] == "sight") record["organ"].erase("type");
  }
  logs.clear();
  auto bare = CreatureDocument::FromJson(changed, dish);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->HeldOrganCount(), 10u);
  EXPECT_TRUE(Logged("ERROR : on organ creation, UNRECOGNIZED organ name 'veggie'"));
  EXPECT_TRUE(Logged("ERROR : on organ creation, UNRECOGNIZED organ name ''"));
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& line) {
    return line.rfind("ERROR: referencing a organ of a branch that apparently doesn't have one: ", 0) == 0;
  }));
  EXPECT_EQ(ErrorLines(), 3);
  creature->Destroy();
  loaded->Destroy();
  bare->Destroy();
}

TEST_F(CreatureDocumentTest, TheCacheKeepsTheBodyAndTakesTheBrainAsItIs) {
  auto creature = SampleCreature(dish, 1, 4);
  ordered_json cached = CreatureDocument::ToJson(*creature);
  cached.erase(9);
  cached[2][0]["drag"] = 0.5;
  creature->cachedJson = cached;
  const ordered_json doc = CreatureDocument::ToJsonFromCache(*creature);
  ASSERT_EQ(doc.size(), 10u);
  EXPECT_EQ(doc[2][0]["drag"], 0.5);
  EXPECT_EQ(doc[4].size(), 4u);
  EXPECT_EQ(doc[9].size(), 1u);  // the photophores as they are
  EXPECT_EQ(Text(*creature->cachedJson), Text(cached));
}

TEST_F(CreatureDocumentTest, DocumentsThatCannotBeBuiltAreRefusedWithOneLine) {
  auto creature = SampleCreature(dish, 2, 4);
  const ordered_json good = CreatureDocument::ToJson(*creature);
  creature->Destroy();
  // 67 branches of 64 pieces each, every record within its own cap: more
  // pieces together than the physics can pair when they pile up.
  auto many = SampleCreature(dish, 33, 0);
  ordered_json crammed = CreatureDocument::ToJson(*many);
  many->Destroy();
  for (ordered_json& record : crammed[2]) record["verts"] = ordered_json(64, record["verts"][0]);
  const int bodies = World().GetBodyCount();
  const int joints = World().GetJointCount();
  auto with = [&](int section, ordered_json value) {
    ordered_json d = good;
    d[section] = std::move(value);
    return Text(d);
  };
  // One biobit past the brain's cap.
  ordered_json crowded = ordered_json::array();
  for (int i = 0; i <= 552; ++i) crowded.push_back({{"gang", 0}, {"cid", 1}, {"id", 10000 + i}});
  const std::string cases[] = {
      "",
      "{}",
      Text(good).substr(0, 200),
      std::string(300, '[') + std::string(300, ']'),
      "[[],[],[],[],[],[],[],[]]",
      with(0, {{"id", 0}}),
      with(6, "scripts"),
      with(2, ordered_json::array()),
      with(2, ordered_json::array({good[2][0], 7})),
      with(2, ordered_json::array({{{"branch", 0}, {"verts", {{0, 0, 1, 0}}}}})),
      with(4, crowded),
      Text(crammed),
  };
  for (const std::string& text : cases) {
    logs.clear();
    EXPECT_EQ(CreatureDocument::FromJsonText(text, dish), nullptr) << text.substr(0, 80);
    EXPECT_GE(ErrorLines(), 1) << text.substr(0, 80);
    EXPECT_EQ(World().GetBodyCount(), bodies) << text.substr(0, 80);
    EXPECT_EQ(World().GetJointCount(), joints) << text.substr(0, 80);
  }
}

// A branch with pieces too flat for the physics: one line says what was
// left out and why, whether it is a piece, a branch (what hangs from it
// finds no parent), or the core, without which the whole creature is refused.
TEST_F(CreatureDocumentTest, PiecesThePhysicsCannotHoldAreSaidInOneLine) {
  auto creature = SampleCreature(dish, 2, 0);
  const ordered_json good = CreatureDocument::ToJson(*creature);
  creature->Destroy();
  const ordered_json flat = ordered_json::array({0, 0, 1, 0, 2, 0});  // three points on a line
  // The records that go with a dropped one: it and all below it.
  auto withBelow = [&](int number) {
    std::set<int> gone{number};
    for (bool grew = true; grew;) {
      grew = false;
      for (const ordered_json& r : good[2])
        if (gone.count(r["parent"].get<int>()) && gone.insert(r["branch"].get<int>()).second) grew = true;
    }
    return gone.size();
  };
  const size_t all = good[2].size();
  const struct {
    int branch;
    bool everyPiece;
    size_t built;  // 0: refused
    const char* says;
  } cases[] = {
      {0, true, 0, "ERROR: refused a creature document: its core (branch 0) cannot be built: its 3 pieces are all "},
      {0, false, all, "ERROR: branch 0 was made without 1 of its 4 pieces: "},
      {1, true, all - withBelow(1), "ERROR: dropped branch 1: its one piece is too small "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ordered_json doc = good;
    ordered_json& verts = doc[2][static_cast<size_t>(c.branch)]["verts"];
    if (c.everyPiece) {
      for (ordered_json& piece : verts) piece = flat;
    } else {
      verts.push_back(flat);
    }
    logs.clear();
    auto loaded = CreatureDocument::FromJson(doc, dish);
    EXPECT_EQ(loaded ? loaded->branches.size() : 0u, c.built);
    // Lines about pieces (a dropped limb also drops what hangs from it,
    // its muscles and joints, each with a line of its own).
    std::vector<std::string> said;
    for (const std::string& line : logs) {
      if (line.rfind("ERROR", 0) == 0 && line.find("piece") != std::string::npos) said.push_back(line);
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind(c.says, 0), 0u) << said[0];
    // A refused creature is said once; the branches below its core each
    // find no parent, in the loader's own words.
    if (!loaded) {
      EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                              [](const std::string& l) { return l.rfind("ERROR: refused", 0) == 0; }),
                1);
      EXPECT_EQ(ErrorLines(), 1 + static_cast<int>(c.built == 0 ? all - 1 : 0));
    }
    if (loaded) loaded->Destroy();
  }
}

TEST_F(CreatureDocumentTest, FaultsWithinRecordsDropThoseRecords) {
  auto creature = SampleCreature(dish, 2, 0);
  ordered_json doc = CreatureDocument::ToJson(*creature);
  doc[0][0]["A"] = 40;      // names no branch
  doc[0][1]["B"] = -1;      // neither
  doc[0][2]["t"] = 3;       // a distance joint not made by a muscle
  doc[2][1].erase("body");  // the first limb's upper branch: body 1 is no one's now
  doc[0][3]["A"] = 1;
  logs.clear();
  auto loaded = CreatureDocument::FromJson(doc, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->branches.size(), 5u);
  EXPECT_EQ(loaded->joints.size(), 0u);
  EXPECT_TRUE(Logged("UNKNOWN JOINT TYPE 3"));
  EXPECT_EQ(ErrorLines(), 5);  // the three joints and the first muscle's two units
  EXPECT_EQ(loaded->muscles.size(), 2u);
}

// What the brain loader leaves out (a synapse repeated onto the same post
// biobit) leaves the creature's own document too: loaded from that (its
// egg, its return to the workshop, the autosave) it drops and logs nothing
// more. A document with nothing to leave out is kept as it came.
TEST_F(CreatureDocumentTest, SynapsesTheLoaderDropsLeaveTheCreaturesDocument) {
  const std::string text = Files::LoadText(SourceDir() + "/tests/fixtures/creatures/fin_pacemaker.json").value_or("");
  ordered_json doc = ordered_json::parse(text);
  size_t holder = doc[4].size();
  for (size_t i = 0; i < doc[4].size(); ++i)
    if (doc[4][i].contains("syns")) holder = i;
  ASSERT_LT(holder, doc[4].size());
  ASSERT_EQ(doc[4][holder]["syns"].size(), 1u);
  const ordered_json original = doc;
  {
    auto plain = CreatureDocument::FromJson(doc, dish);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Text(*plain->cachedJson), Text(original));
    plain->Destroy();
  }
  const ordered_json synapse = doc[4][holder]["syns"][0];
  for (int i = 0; i < 300; ++i) doc[4][holder]["syns"].push_back(synapse);
  logs.clear();
  auto loaded = CreatureDocument::FromJson(doc, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(Text(*loaded->cachedJson), Text(original));

  ExpectItsDocumentLoadsAgainQuietly(loaded.get());
}

// Thousands of faulty records are said in a few lines and a count (the
// line that the creature keeps only what it uses among them); a refusal
// after them is still said.
TEST_F(CreatureDocumentTest, ManyFaultyRecordsAreSaidInAFewLines) {
  auto creature = SampleCreature(dish, 2, 0);
  ordered_json doc = CreatureDocument::ToJson(*creature);
  creature->Destroy();
  for (int i = 0; i < 3000; ++i) doc[0].push_back({{"id", 100 + i}, {"t", 1}, {"A", 90}, {"B", 0}});
  logs.clear();
  auto loaded = CreatureDocument::FromJson(doc, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ErrorLines(), 51);
  EXPECT_EQ(logs.back(), "ERROR: 2951 more faults of the creature document were not shown");
  loaded->Destroy();

  for (auto& branch : doc[2]) branch["verts"] = ordered_json::array({ordered_json::array({0, 0, 1, 0})});
  logs.clear();
  EXPECT_FALSE(CreatureDocument::FromJson(doc, dish));
  EXPECT_LE(ErrorLines(), 53);
  EXPECT_TRUE(Logged("ERROR: refused a creature document: none of its branches could be built"));
}

// What no reader takes (unknown keys, long arrays) is not carried along by
// the creature; its header is. A document of modest extras is kept as it came.
TEST_F(CreatureDocumentTest, ACreatureKeepsNoMoreOfItsDocumentThanItUses) {
  auto creature = SampleCreature(dish, 2, 0);
  ordered_json doc = CreatureDocument::ToJson(*creature);
  creature->Destroy();
  doc[8][1]["name"] = "stranger";
  struct Case {
    size_t junk;
    bool kept;
  };
  for (const Case c : {Case{100, true}, Case{200000, false}}) {
    ordered_json sent = doc;
    sent[2][1]["junk"] = ordered_json::array();
    for (size_t i = 0; i < c.junk; ++i) sent[2][1]["junk"].push_back(ordered_json::object());
    auto loaded = CreatureDocument::FromJson(sent, dish);
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded->cachedJson)[2][1].contains("junk"), c.kept) << c.junk;
    EXPECT_EQ((*loaded->cachedJson)[8], doc[8]) << c.junk;
    loaded->Destroy();
  }
}

// The motor units the loader leaves out (faulty, or past the cap of all
// units) leave the creature's document too, so a stranger's million unit
// records do not ride along in its undo steps, eggs and autosave.
TEST_F(CreatureDocumentTest, MotorUnitsTheLoaderDropsLeaveTheCreaturesDocument) {
  auto creature = SampleCreature(dish, 2, 0);
  ordered_json doc = CreatureDocument::ToJson(*creature);
  creature->Destroy();
  ASSERT_FALSE(doc[3].empty());
  ordered_json muscle = doc[3][0];
  const ordered_json unit = muscle["units"][0];
  muscle["units"] = ordered_json::array();
  for (int i = 0; i < 200; ++i) {
    muscle["units"].push_back(unit);
    if (i % 50 == 0) muscle["units"].push_back(ordered_json::object());
  }
  doc[3] = ordered_json::array();
  for (int i = 0; i < 30; ++i) doc[3].push_back(muscle);
  auto loaded = CreatureDocument::FromJson(doc, dish);
  ASSERT_TRUE(loaded);
  auto unitsIn = [](const ordered_json& muscles) {
    size_t n = 0;
    for (const auto& m : muscles) n += m["units"].size();
    return n;
  };
  EXPECT_EQ(unitsIn((*loaded->cachedJson)[3]), 4096u);
  EXPECT_EQ((*loaded->cachedJson)[3][0]["units"][0], unit);
  EXPECT_EQ((*loaded->cachedJson)[3].size(), 30u);

  ExpectItsDocumentLoadsAgainQuietly(loaded.get());
}

// A shipped creature's document written mid-swim holds a bent pose; read
// again, every hinge lies within its limits and every weld at its angle.
TEST_F(CreatureDocumentTest, ACreatureSavedMidSwimLoadsWithItsJointsInPlace) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/creatures/")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  float mostBent = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    HeadlessDish sea;
    std::unique_ptr<Creature> made =
        CreatureDocument::FromJsonText(Files::LoadText(path.string()).value_or(""), sea.dish);
    ASSERT_TRUE(made);
    auto* swimmer = static_cast<Creature*>(sea.dish.AddCreature(std::move(made)));
    sea.Run(600);
    ASSERT_FALSE(swimmer->IsDestroyed());
    for (b2Joint* j : swimmer->joints) {
      if (j->GetType() == e_revoluteJoint)
        mostBent = std::max(mostBent, std::fabs(static_cast<b2RevoluteJoint*>(j)->GetJointAngle()));
    }
    auto again = CreatureDocument::FromJson(CreatureDocument::ToJson(*swimmer), dish);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->joints.size(), swimmer->joints.size());
    constexpr float kSlack = 1e-3f;  // radians
    for (b2Joint* j : again->joints) {
      const float turn = j->GetBodyB()->GetAngle() - j->GetBodyA()->GetAngle();
      if (j->GetType() == e_revoluteJoint) {
        auto* hinge = static_cast<b2RevoluteJoint*>(j);
        EXPECT_GE(hinge->GetJointAngle(), hinge->GetLowerLimit() - kSlack);
        EXPECT_LE(hinge->GetJointAngle(), hinge->GetUpperLimit() + kSlack);
      } else if (j->GetType() == e_weldJoint) {
        EXPECT_NEAR(turn - static_cast<b2WeldJoint*>(j)->GetReferenceAngle(), 0.0f, kSlack);
      }
    }
    again->Destroy();
  }
  EXPECT_GT(mostBent, 0.3f) << "the swimmers were saved with their hinges bent";
}

}  // namespace
