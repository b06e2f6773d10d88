/*
 * Checks how a brain's biobits are written to JSON records, read back, and copied from a saved
 * document onto a new ganglion. The tests either grow a brain with the fixture's helpers and save
 * it, or build records by hand so that they can be wrong or too many, and load them into a brain.
 * Loading replaces what the brain held, while copying adds to it. Refused or dropped input is
 * checked through the captured log, where a whole line must match, so a reworded message fails
 * here.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BrainTestKit.h"
#include "brain/BiobitRecord.h"
#include "brain/cells/Synapse.h"

using nlohmann::ordered_json;

namespace {

// Wraps the saved biobits as a whole document: they sit at index 4, after four sections left null.
// AddGanglionFromJson is given this form, while LoadBiobitsFromJson takes the biobit array by
// itself.
ordered_json Document(Brain& brain) {
  ordered_json doc = ordered_json::array({nullptr, nullptr, nullptr, nullptr});
  doc.push_back(SaveBiobitsToJson(brain));
  return doc;
}

// The smallest record used here, without flags, name, links, synapses or bundle; tests add those
// keys as needed. The tile is in cube coordinates, so x + y + z should be 0.
ordered_json Record(int gang, int cid, int id, int x, int y, int z, int script) {
  return {{"gang", gang}, {"cid", cid}, {"id", id}, {"x", x}, {"y", y}, {"z", z}, {"script", script}};
}

}  // namespace

TEST_F(BrainTest, RecordKeysAndFlagDefaults) {
  Biobit* soma = Soma(T(1, -1, 0));
  soma->name = "Jaw";
  Biobit* axon = Grow(soma, T(1, 0, -1));
  ordered_json r = BiobitToJson(*soma);
  // ordered_json iterates in insertion order, so this comparison pins the order of the keys as
  // well as their presence.
  std::vector<std::string> keys;
  for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"gang", "cid", "id", "x", "y", "z", "name", "move", "script", "cxns"}));
  EXPECT_EQ(r["cxns"], ordered_json::array({axon->Id()}));
  EXPECT_FALSE(BiobitToJson(*axon).contains("name"));

  // The flags have opposite defaults: "del" and "cxn" are written when the permission is denied,
  // but "move" when it is granted. The axon may still accept connections, so "acceptcxn" stays
  // out.
  axon->permissions.canDelete = false;
  axon->permissions.canConnect = false;
  axon->permissions.canMove = false;
  ordered_json a = BiobitToJson(*axon);
  EXPECT_EQ(a["del"], false);
  EXPECT_EQ(a["cxn"], false);
  EXPECT_FALSE(a.contains("move"));
  EXPECT_FALSE(a.contains("acceptcxn"));

  // Read back: a record without flags can do everything but move.
  Brain loaded;
  loaded.Init();
  std::vector<Biobit*> list =
      LoadBiobitsFromJson(ordered_json::array({Record(0, 1, 10000, 0, 0, 0, kSomaScript)}), loaded);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0]->permissions.canMove);
  EXPECT_TRUE(list[0]->permissions.canConnect && list[0]->permissions.canAcceptConnections &&
              list[0]->permissions.canDelete);
  EXPECT_EQ(list[0]->Tile(), loaded.Ganglia()[0]->GetTileAt(0, 0, 0));
  // The record holds no neurite type. It comes from running the script, and the fixture's runner
  // maps hash 1 to a soma.
  EXPECT_TRUE(list[0]->IsSoma());
}

TEST_F(BrainTest, LoadingRebuildsGangliaLinksNamesAndBundles) {
  ordered_json soma = Record(2, 5, 10000, 0, 0, 0, kSomaScript);
  soma["name"] = "ignored";
  soma["cxns"] = {10001};
  soma["bundle"] = {10003};
  ordered_json axon = Record(2, 5, 10001, 0, 1, -1, kAxonScript);
  // The soma's record names this link too, yet it must end up as a single neighbour on each side.
  axon["cxns"] = {10000, 4242};  // an id nobody has is skipped
  ordered_json member = Record(2, 5, 10003, 1, -1, 0, kSomaScript);
  // There is no ganglion -1, so this record is skipped by itself and the other three still load.
  ordered_json stray = Record(-1, 6, 10004, 0, 0, 0, kSomaScript);
  ordered_json records = ordered_json::array({soma, axon, member, stray});

  Brain b;
  b.Init();
  std::vector<Biobit*> list = LoadBiobitsFromJson(records, b);
  // The highest ganglion named is 2, so ganglia 0 to 2 must exist; 1 is made only to fill the gap
  // and stays empty.
  ASSERT_EQ(b.Ganglia().size(), 3u);
  EXPECT_EQ(b.CurrentGanglion(), b.Ganglia()[0].get());
  for (const auto& t : b.Ganglia()[1]->Tiles()) EXPECT_TRUE(t->IsEmpty());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(b.Biobits().size(), 3u);
  EXPECT_TRUE(Logged("ERROR: skipped a biobit record for ganglion -1"));

  Biobit* s = list[0];
  Biobit* a = list[1];
  EXPECT_EQ(a->Neighbours(), (std::vector<Biobit*>{s}));
  EXPECT_EQ(a->Depth(), 1);
  EXPECT_EQ(a->GetCell(), s->GetCell());
  EXPECT_EQ(s->GetCell()->id, 5);
  EXPECT_EQ(a->NeuriteType(), kAxon);
  ASSERT_TRUE(s->IsBundleBase());
  // Entry 0 belongs to the base itself, so the member is entry 1, stored as its tile relative to
  // the base: (1, -1, 0) from (0, 0, 0).
  EXPECT_EQ(s->GetBundle()->offsets[1], (Vector3{1, -1, 0}));
  // The record sets no "del" flag, which would leave the biobit deletable; belonging to a bundle
  // is what takes that away.
  EXPECT_FALSE(list[2]->permissions.canDelete);

  // Empty and oversized sections both leave one empty ganglion.
  LoadBiobitsFromJson(ordered_json::array(), b);
  EXPECT_EQ(b.Ganglia().size(), 1u);
  EXPECT_TRUE(b.Biobits().empty());
  ordered_json many = ordered_json::array();
  // 553 is one more than the limit of 552. The whole section is refused rather than cut to fit.
  for (int i = 0; i < 553; ++i) many.push_back(Record(0, 1, 10000 + i, 0, 0, 0, kAxonScript));
  EXPECT_TRUE(LoadBiobitsFromJson(many, b).empty());
  EXPECT_TRUE(Logged("ERROR: a brain of 553 biobits is more than the 552 a brain can hold; not loaded"));
  EXPECT_EQ(b.Ganglia().size(), 1u);
}

// Each synapse record makes channels and runs their scripts as it loads: a
// document that repeats one synapse tens of thousands of times stalled the
// game (and stopped the level script that hatched it) for want of a bound.
TEST_F(BrainTest, LoadedSynapsesAreOnePerPostBiobitAndCapped) {
  // A synapse may point at a biobit whose record comes later, so the loader needs all biobits in
  // place before it can resolve "post".
  auto synapse = [](int pre, int post) {
    return ordered_json{{"n", "Excite"}, {"str", 1.0}, {"pre", pre}, {"post", post}};
  };
  // 80 somas, each onto the next 60 (4800 distinct synapses), the first
  // also onto the second a thousand times more.
  const int kSomas = 80;
  ordered_json records = ordered_json::array();
  for (int i = 0; i < kSomas; ++i) {
    // Lays the somas out nine to a row with the coordinates summing to 0: i = 10 gives (-3, -1,
    // 4).
    ordered_json soma = Record(0, i + 1, 10000 + i, i % 9 - 4, -(i / 9), (i / 9) - (i % 9 - 4), kSomaScript);
    soma["syns"] = ordered_json::array();
    // k stops at 60, short of the 80 somas, so the wrap never makes a soma synapse onto itself or
    // twice onto the same one. Soma 79 starts again at 10000.
    for (int k = 1; k <= 60; ++k) soma["syns"].push_back(synapse(10000 + i, 10000 + (i + k) % kSomas));
    records.push_back(std::move(soma));
  }
  // These repeat entry 0 of the first record and take up entries 60 to 1059 of its list.
  for (int k = 0; k < 1000; ++k) records[0]["syns"].push_back(synapse(10000, 10001));

  Brain b;
  b.Init();
  DroppedSynapses dropped;
  std::vector<Biobit*> list = LoadBiobitsFromJson(records, b, &dropped);
  ASSERT_EQ(list.size(), static_cast<size_t>(kSomas));
  size_t kept = 0;
  for (Biobit* biobit : list) kept += biobit->Synapses().size();
  // Repeats don't use up the cap. 68 somas keep all 60 (4080), the next keeps 16, and the last 11
  // keep none, which is why biobit 10079 reports 60 dropped.
  EXPECT_EQ(kept, kMaxSynapses);
  EXPECT_EQ(list[0]->Synapses().size(), 60u);
  EXPECT_TRUE(Logged("ERROR: dropped 1000 synapses of biobit 10000 onto a biobit it already synapses onto"));
  EXPECT_TRUE(Logged("ERROR: dropped 60 synapses of biobit 10079 past the 4096 a brain may hold"));

  // The list names exactly what was left out: without those entries the
  // records load into the same brain with nothing dropped.
  ASSERT_EQ(dropped.size(), 1000u + (kSomas * 60 - kMaxSynapses));
  // Each pair is a record index and an index into that record's "syns", in ascending order. Here
  // that is 1000 repeats plus 4800 - 4096 = 704 past the cap.
  EXPECT_EQ(dropped.front(), (std::pair<size_t, size_t>{0, 60}));
  EXPECT_EQ(dropped.back(), (std::pair<size_t, size_t>{kSomas - 1, 59}));
  // Erasing from the back keeps the remaining indices valid; going forwards, each erase would
  // shift the later entries of the same list.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    ordered_json& syns = records[it->first]["syns"];
    syns.erase(syns.begin() + static_cast<std::ptrdiff_t>(it->second));
  }
  // The first load logged its drops, which would otherwise be found by the search below.
  logs.clear();
  Brain again;
  again.Init();
  DroppedSynapses none;
  std::vector<Biobit*> reloaded = LoadBiobitsFromJson(records, again, &none);
  EXPECT_TRUE(none.empty());
  for (const std::string& line : logs) EXPECT_EQ(line.find("dropped"), std::string::npos) << line;
  ASSERT_EQ(reloaded.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(reloaded[i]->Synapses().size(), list[i]->Synapses().size()) << i;
    for (size_t k = 0; k < list[i]->Synapses().size(); ++k)
      EXPECT_EQ(reloaded[i]->Synapses()[k]->post->Id(), list[i]->Synapses()[k]->post->Id()) << i;
  }
}

// Loading walks each soma's neurites once per soma: a stranger's document
// of 550 somas each linked to all the others stalled the game for seconds.
TEST_F(BrainTest, LoadedLinksAreCapped) {
  const int kSomas = 40;
  ordered_json records = ordered_json::array();
  for (int i = 0; i < kSomas; ++i) {
    ordered_json soma = Record(0, i + 1, 10000 + i, i % 9 - 4, -(i / 9), (i / 9) - (i % 9 - 4), kSomaScript);
    soma["cxns"] = ordered_json::array();
    // The list includes the soma's own id, which can't become a link and isn't counted among the
    // dropped ones.
    for (int k = 0; k < kSomas; ++k) soma["cxns"].push_back(10000 + k);
    records.push_back(std::move(soma));
  }
  Brain b;
  b.Init();
  std::vector<Biobit*> list = LoadBiobitsFromJson(records, b);
  ASSERT_EQ(list.size(), static_cast<size_t>(kSomas));
  for (Biobit* biobit : list) {
    EXPECT_LE(biobit->Neighbours().size(), kMaxLinks) << biobit->Id();
    // A link past the cap must go from both ends; one left on a single side would break the
    // symmetry that neighbours rely on.
    for (Biobit* n : biobit->Neighbours()) EXPECT_TRUE(n->Neighbours().Contains(biobit)) << biobit->Id();
  }
  EXPECT_EQ(list[0]->Neighbours().size(), kMaxLinks);
  size_t kept = 0;
  for (Biobit* biobit : list) kept += biobit->Neighbours().size();
  // That is 40 * 39 = 1560. The neighbour lists also hold each kept link twice, so the difference
  // matches the logged count, which is in link ends and not pairs.
  const size_t asked = kSomas * (kSomas - 1);  // each link asked from both ends
  EXPECT_TRUE(Logged("ERROR: dropped " + std::to_string(asked - kept) + " links past the " + std::to_string(kMaxLinks) +
                     " a loaded biobit keeps"));
}

TEST_F(BrainTest, NeuriteTilesTakeTheirSomasName) {
  // Gives the axon a name of its own, so that the test can tell whether the soma's name replaces
  // it after the scripts have run.
  class Namer : public CellScriptRunner {
   public:
    void ApplyToBiobit(Biobit& b, int hash) override {
      b.SetScriptHash(hash);
      b.SetNeuriteType(hash == kSomaScript ? kSoma : kAxon);
      b.name = hash == kSomaScript ? "Fin" : "axon name";
    }
  } namer;
  SetCellScriptRunner(&namer);
  ordered_json soma = Record(0, 1, 10000, 0, 0, 0, kSomaScript);
  soma["cxns"] = {10001};
  ordered_json axon = Record(0, 1, 10001, 0, 1, -1, kAxonScript);
  axon["cxns"] = {10000};
  Brain b;
  b.Init();
  std::vector<Biobit*> list = LoadBiobitsFromJson(ordered_json::array({soma, axon}), b);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->name, "Fin");
  // namer is a local, so the fixture's runner has to be registered again before it goes out of
  // scope.
  SetCellScriptRunner(&runner);
}

TEST_F(BrainTest, CopyingAGanglionMakesGhostsOfMotorNeurons) {
  Biobit* motor = Soma(T(0, 0, 0));
  motor->permissions.canDelete = false;
  Biobit* a1 = Grow(motor, T(0, 1, -1));
  Biobit* a2 = Grow(a1, T(0, 2, -2));
  std::vector<int> oldIds = {motor->Id(), a1->Id(), a2->Id()};
  ordered_json doc = Document(brain);

  // The copy lands on a new ganglion at index 1 with the same tile coordinates, and the current
  // ganglion doesn't change.
  brain.AddGanglionFromJson(G(0), doc);
  ASSERT_EQ(brain.Ganglia().size(), 2u);
  EXPECT_EQ(brain.CurrentGanglion(), G(0));
  ASSERT_EQ(brain.Biobits().size(), 6u);
  Biobit* copy = T(0, 0, 0, 1)->biobits.at(0);
  Biobit* c1 = T(0, 1, -1, 1)->biobits.at(0);
  Biobit* c2 = T(0, 2, -2, 1)->biobits.at(0);
  EXPECT_TRUE(copy->IsGhost());
  EXPECT_TRUE(copy->permissions.canDelete);
  EXPECT_FALSE(motor->IsGhost());
  EXPECT_FALSE(motor->permissions.canDelete);
  EXPECT_NE(copy->GetCell(), motor->GetCell());
  // Cell 1 is taken by the original, so the copied soma and its axon get the next free id.
  EXPECT_EQ(copy->GetCell()->id, 2);
  EXPECT_EQ(copy->GetCell()->brain, &brain);
  EXPECT_EQ(copy->GetCell()->biobits, (std::vector<Biobit*>{copy, c1, c2}));
  EXPECT_EQ(c1->Neighbours(), (std::vector<Biobit*>{copy, c2}));
  // Every id of the brain keeps a short name of its own.
  std::vector<bool> seen(kShortNameCount);
  for (const auto& b : brain.Biobits()) {
    EXPECT_FALSE(seen[ShortNameIndex(b->Id())]);
    seen[ShortNameIndex(b->Id())] = true;
  }
  EXPECT_EQ((std::vector<int>{motor->Id(), a1->Id(), a2->Id()}), oldIds);

  // The ghost copy can be deleted like any other neuron.
  copy->Delete();
  // Delete only marks; Update frees. The ghost's two axon tiles go with it, which leaves the three
  // originals.
  brain.Update();
  EXPECT_EQ(brain.Biobits().size(), 3u);
}

TEST_F(BrainTest, CopiedNeuriteFromAnotherGanglionJoinsTheOriginalNeuron) {
  brain.AddGanglion();
  Biobit* soma = Soma(T(0, 5, -5));
  Biobit* a1 = Grow(soma, T(0, 6, -6));
  Biobit* port = Grow(a1, T(0, 7, -7));
  Biobit* in = Grow(port, T(0, -7, 7, 1));
  Biobit* inner = Grow(in, T(0, -6, 6, 1));
  Grow(inner, T(1, -6, 5, 1));
  ordered_json doc = Document(brain);

  // Ganglion 1 holds three tiles of this neuron but no soma, so the copy has no cell of its own to
  // start and branches off the same port instead. Six biobits become nine, still in one cell.
  brain.AddGanglionFromJson(G(1), doc);
  ASSERT_EQ(brain.Ganglia().size(), 3u);
  Biobit* copiedIn = T(0, -7, 7, 2)->biobits.at(0);
  Biobit* copiedInner = T(0, -6, 6, 2)->biobits.at(0);
  EXPECT_EQ(copiedIn->GetCell(), soma->GetCell());
  // Relinking every copied tile to its parent leaves the port link first.
  EXPECT_EQ(copiedIn->Neighbours(), (std::vector<Biobit*>{port, copiedInner}));
  EXPECT_NE(std::find(port->Neighbours().begin(), port->Neighbours().end(), copiedIn), port->Neighbours().end());
  EXPECT_EQ(brain.Cells().size(), 1u);
  EXPECT_EQ(brain.Biobits().size(), 9u);
}

TEST_F(BrainTest, CopyThatWouldOverfillTheBrainIsRefused) {
  Biobit* first = Soma(T(0, 0, 0));
  for (int i = 0; i < 300; ++i) Grow(first, T(1, 0, -1));
  // The copy would double 301 biobits to 602, past 552, so not even the empty ganglion is added.
  brain.AddGanglionFromJson(G(0), Document(brain));
  EXPECT_TRUE(Logged("ERROR: copying this ganglion would take the brain past 552 biobits; not copied"));
  EXPECT_EQ(brain.Ganglia().size(), 1u);
  EXPECT_EQ(brain.Biobits().size(), 301u);
  // A missing ganglion or section does nothing harmful.
  brain.AddGanglionFromJson(nullptr, Document(brain));
  EXPECT_EQ(brain.Ganglia().size(), 1u);
  // Unlike a null ganglion, a document too short to hold the biobit section still adds a ganglion,
  // just an empty one.
  brain.AddGanglionFromJson(G(0), ordered_json::array());
  EXPECT_EQ(brain.Ganglia().size(), 2u);
  for (const auto& t : G(1)->Tiles()) EXPECT_TRUE(t->IsEmpty());
}

TEST_F(BrainTest, CopyLeavesNothingBehindFromAMalformedBundle) {
  // A bundle whose member sits on another ganglion than its base: the member
  // follows the copied base onto the copy but is not part of the copy.
  ordered_json base = Record(1, 1, 10000, 0, 0, 0, kSomaScript);
  base["bundle"] = {10001};
  ordered_json member = Record(0, 2, 10001, 1, -1, 0, kSomaScript);
  LoadBiobitsFromJson(ordered_json::array({base, member}), brain);
  brain.AddGanglionFromJson(G(1), Document(brain));
  ASSERT_EQ(brain.Ganglia().size(), 3u);
  Biobit* copy = T(0, 0, 0, 2)->biobits.at(0);
  // The bundle lists its base as a member, so the copy is left with itself alone.
  EXPECT_EQ(copy->GetBundle()->members, (std::vector<Biobit*>{copy}));
  EXPECT_TRUE(T(1, -1, 0, 2)->IsEmpty());
  // Cells keep plain pointers to their biobits, so one discarded during the copy must also leave
  // its cell. Looking each up by id shows that the brain still owns it.
  for (const auto& cell : brain.Cells()) {
    for (Biobit* b : cell->biobits) EXPECT_NE(brain.FindBiobit(b->Id()), nullptr);
  }
  // Updating, destroying and updating again walks the remaining biobits and frees them, which
  // would run into a pointer left over from the discarded member.
  brain.Update();
  brain.DestroyAllBiobits();
  brain.Update();
  EXPECT_TRUE(brain.Biobits().empty());
}
