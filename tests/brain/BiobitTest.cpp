#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BrainTestKit.h"
#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "brain/BiobitRelay.h"
#include "brain/Choice.h"
#include "brain/Vector3Map.h"
#include "brain/cells/Synapse.h"
#include "support/BiobitTestAccess.h"

namespace {

class FakeRelay : public BiobitRelay {
 public:
  void SetCell(Biobit* soma) override {
    bound = soma;
    soma->SetRelay(this);
    soma->permissions.canDelete = false;
  }
  Biobit* bound = nullptr;
};

}  // namespace

class BiobitTest : public BrainTest {
 protected:
  void SetUp() override {
    BrainTest::SetUp();
    // Growth counts down by the time keeper's frame time.
    keeper = &shared.MakeTimeKeeper(clock);
    Shared().timeKeeper->frameMs = 50.0f;
    soma = Soma(T(0, 0, 0));
    a1 = Grow(soma, T(0, 1, -1));
    a2 = Grow(a1, T(0, 2, -2));
    a3 = Grow(a2, T(0, 3, -3));
  }
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  Biobit* soma = nullptr;
  Biobit* a1 = nullptr;
  Biobit* a2 = nullptr;
  Biobit* a3 = nullptr;
};

TEST_F(BiobitTest, SetupFlagsAndGrowthTimer) {
  Biobit b;
  b.Setup();
  EXPECT_TRUE(b.permissions.canMove && b.permissions.canConnect && b.permissions.canAcceptConnections &&
              b.permissions.canDelete);
  EXPECT_EQ(b.GrowTimer()->duration, 200);
  BiobitTestAccess::GrowTimer(b)->remaining = 3;
  b.SetNeuriteType(kAxon);
  EXPECT_EQ(b.GrowTimer()->duration, 80);
  EXPECT_EQ(b.GrowTimer()->remaining, 80);
  EXPECT_FALSE(b.GrowTimer()->done);
  b.SetNeuriteType(7);
  EXPECT_EQ(b.NeuriteType(), 7);
  EXPECT_EQ(b.GrowTimer()->duration, 80);
}

TEST_F(BiobitTest, GrowthCascadesOutwardFromTheSoma) {
  // 200 ms for the soma at 50 ms a frame; the axon waits, then 80 ms per tile.
  for (int frame = 1; frame <= 3; ++frame) brain.Update();
  EXPECT_EQ(soma->GrowTimer()->remaining, 50);
  EXPECT_EQ(a1->GrowTimer()->remaining, 80);
  brain.Update();
  EXPECT_TRUE(soma->GrowTimer()->done);
  EXPECT_EQ(a1->GrowTimer()->remaining, 30);  // same frame: it comes after the soma in the list
  EXPECT_EQ(a2->GrowTimer()->remaining, 80);
  brain.Update();
  EXPECT_TRUE(a1->GrowTimer()->done);
  EXPECT_EQ(a2->GrowTimer()->remaining, 30);
  EXPECT_EQ(a3->GrowTimer()->remaining, 80);
}

TEST_F(BiobitTest, SpikeTravelsOneTilePerFrame) {
  a1->spikeCounter = 7;
  struct Frame {
    int a1, a2, a3;
  };
  const Frame frames[] = {{6, -1, 0}, {5, 1, -1}, {4, 1, 1}, {3, 1, 1}};
  for (const auto& f : frames) {
    brain.Update();
    EXPECT_EQ(a1->spikeCounter, f.a1);
    EXPECT_EQ(a2->spikeCounter, f.a2);
    EXPECT_EQ(a3->spikeCounter, f.a3);
  }
  EXPECT_EQ(soma->spikeCounter, 0);  // never backwards
}

namespace {

// A biobit of the cell on a tile of the brain's first ganglion.
Biobit* MakeIn(Brain& brain, int type, Cell* cell, const CubeInts& at) {
  auto b = std::make_unique<Biobit>();
  b->Setup();
  b->SetNeuriteType(type);
  b->TakeNewId(brain);
  b->SetCell(cell);
  b->PlaceOnTile(brain.Ganglia()[0]->GetTileAt(at.x, at.y, at.z), true);
  return brain.AddBiobit(std::move(b));
}

// soma, d, s, e, f in list order; depths 0, 2, 1, 3, 4: d lies before s in
// the list but deeper.
std::vector<Biobit*> BuildSpikeNeurite(Brain& brain) {
  brain.Init();
  Cell* cell = brain.GetOrCreateCell(1);
  Biobit* soma = MakeIn(brain, kSoma, cell, {0, 0, 0});
  Biobit* d = MakeIn(brain, kAxon, cell, {0, 2, -2});
  Biobit* s = MakeIn(brain, kAxon, cell, {0, 1, -1});
  s->GrowFrom(soma);
  d->GrowFrom(s);
  Biobit* e = MakeIn(brain, kAxon, cell, {0, 3, -3});
  e->GrowFrom(d);
  Biobit* f = MakeIn(brain, kAxon, cell, {0, 4, -4});
  f->GrowFrom(e);
  return {soma, d, s, e, f};
}

}  // namespace

// The brain's update reaches a spike's deeper tiles through what it worked
// out from the links; after each kind of edit it must reach the tiles a walk
// of the links reaches. Twin brains get the same edits: one updates as the
// brain does, the other walks every biobit's links (Biobit::Update).
TEST_F(BiobitTest, ASpikeReachesTheTilesTheLinksNameAfterEachEdit) {
  // The brain, its tiles and a donor brain built before the first frame.
  using Edit = void (*)(Brain&, std::vector<Biobit*>&, Brain&, std::vector<Biobit*>&);
  struct Case {
    const char* name;
    Edit edit;
    bool staleDepth = false;  // e's depth left wrong before the first frame
  };
  using V = std::vector<Biobit*>;
  const Case cases[] = {
      {"none", [](Brain&, V&, Brain&, V&) {}},
      {"a fork grows",
       [](Brain& br, V& t, Brain&, V&) {
         Biobit* side = MakeIn(br, kAxon, t[2]->GetCell(), {1, 1, -2});
         side->GrowFrom(t[2]);
         t.push_back(side);
       }},
      {"a link is made", [](Brain&, V& t, Brain&, V&) { Biobit::Connect(t[2], t[4]); }},
      {"a link is cut", [](Brain&, V& t, Brain&, V&) { Biobit::Disconnect(t[1], t[3]); }},
      {"a depth is set", [](Brain&, V& t, Brain&, V&) { BiobitTestAccess::SetDepth(*t[3], 1); }},
      {"depths set again from the soma", [](Brain&, V& t, Brain&, V&) { t[0]->SetDepth(0); }, true},
      // d, tileless, is destroyed in the update before s's turn, and leaves s's links.
      {"a tile destroyed in the update", [](Brain&, V& t, Brain&, V&) { t[1]->RemoveFromTile(); }},
      // Linked in the donor before the brain's first frame, and no link changes since.
      {"a neurite moved in from another brain",
       [](Brain& br, V& t, Brain& donor, V& from) {
         for (Biobit* b : from) t.push_back(br.AddBiobit(donor.ReleaseBiobit(b)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brain walkedDonor;
    Brain updatedDonor;
    V wd = BuildSpikeNeurite(walkedDonor);
    V ud = BuildSpikeNeurite(updatedDonor);
    Brain walked;
    Brain updated;
    V w = BuildSpikeNeurite(walked);
    V u = BuildSpikeNeurite(updated);
    if (c.staleDepth) {
      BiobitTestAccess::SetDepth(*w[3], 1);
      BiobitTestAccess::SetDepth(*u[3], 1);
    }
    auto frame = [&] {
      updated.Update();
      for (size_t i = 0; i < walked.Biobits().size(); ++i) {
        if (!walked.Biobits()[i]->IsDeleted()) walked.Biobits()[i]->Update();
      }
    };
    frame();
    c.edit(walked, w, walkedDonor, wd);
    c.edit(updated, u, updatedDonor, ud);
    for (V* tiles : {&w, &u}) {
      for (size_t i = 2; i < tiles->size(); i += 5) (*tiles)[i]->spikeCounter = 7;
      (*tiles)[3]->spikeCounter = 2;
    }
    for (int f = 0; f < 3; ++f) {
      frame();
      for (size_t i = 0; i < u.size(); ++i) {
        const auto& list = updated.Biobits();
        // A tile the update freed is not compared.
        if (std::none_of(list.begin(), list.end(), [&](const auto& b) { return b.get() == u[i]; })) continue;
        EXPECT_EQ(u[i]->spikeCounter, w[i]->spikeCounter) << "tile " << i << ", frame " << f;
      }
    }
  }
}

TEST_F(BiobitTest, StimulationDecaysAndChangeCounterCountsDown) {
  a1->stimulation = 2;
  a2->stimulation = -2;
  a3->MarkChanged();
  a3->voltage = -40.0f;
  a3->smoothedVoltage = -80.0f;
  BiobitTestAccess::SetVoltageHistory(*a3, {1.0f, 2.0f});
  brain.Update();
  EXPECT_EQ(a1->stimulation, 1);
  EXPECT_EQ(a3->ChangeCounter(), 1);
  EXPECT_TRUE(a3->VoltageHistory().empty());
  EXPECT_FLOAT_EQ(a3->smoothedVoltage, -60.0f);
  brain.Update();
  brain.Update();
  EXPECT_EQ(a1->stimulation, 0);
  EXPECT_EQ(a2->stimulation, 0);
  EXPECT_EQ(a3->ChangeCounter(), 0);
}

TEST_F(BiobitTest, DepthsParentsAndWalks) {
  Biobit* side = Grow(a1, T(1, 1, -2), kDendrite);
  for (Biobit* b : {a1, a2, a3, side}) BiobitTestAccess::SetDepth(*b, 0);
  soma->SetDepth(0);
  EXPECT_EQ(a3->Depth(), 3);
  EXPECT_EQ(side->Depth(), 2);
  a1->SetDepth(0);  // only a soma starts a walk
  EXPECT_EQ(a1->Depth(), 1);

  EXPECT_EQ(a2->GetParent(), a1);
  EXPECT_EQ(soma->GetParent(), soma);
  Biobit* orphan = Make(kAxon, soma->GetCell(), T(5, 0, -5));
  BiobitTestAccess::SetDepth(*orphan, 4);
  EXPECT_EQ(orphan->GetParent(), orphan);
  EXPECT_EQ(orphan->GetBranchStart(), orphan);

  // a1 forks (a2 and side), so the stretch ending at a3 starts at a2.
  EXPECT_EQ(a3->GetBranchStart(), a2);
  EXPECT_TRUE(a1->HasForkDownstream());
  EXPECT_FALSE(a2->HasForkDownstream());

  EXPECT_EQ(soma->CollectNeurite(nullptr, true), (std::vector<Biobit*>{soma, a1, a2, a3, side}));
  EXPECT_EQ(a2->CollectNeurite(nullptr, true), (std::vector<Biobit*>{a2, a1, side, a3}));
  EXPECT_TRUE(soma->CollectNeurite(nullptr, false).empty());

  Biobit* other = Soma(T(-3, 0, 3));
  a3->AddSynapse(other, "x");
  side->AddSynapse(other, "x");
  EXPECT_EQ(a1->CountSynapsesDownstream(0), 2);
  EXPECT_EQ(a2->CountSynapsesDownstream(1), 2);
  // A synapse on the way stops the branch walk.
  a2->AddSynapse(other, "x");
  EXPECT_EQ(a3->GetBranchStart(), a3);
}

TEST_F(BiobitTest, ACellListsEachOfItsBiobitsOnce) {
  auto count = [](const Cell* cell, const Biobit* b) {
    return std::count(cell->biobits.begin(), cell->biobits.end(), b);
  };
  Cell* first = soma->GetCell();
  Cell* other = brain.GetOrCreateCell(brain.NewCellId());
  EXPECT_EQ(count(first, a1), 1);
  a1->SetCell(other);
  a1->SetCell(other);
  EXPECT_EQ(a1->GetCell(), other);
  EXPECT_EQ(count(other, a1), 1);
  EXPECT_EQ(count(first, a1), 0) << "it leaves the cell it was in";
  a1->SetCell(nullptr);
  EXPECT_EQ(a1->GetCell(), nullptr);
  EXPECT_EQ(count(other, a1), 0);
}

TEST_F(BiobitTest, BranchStartOnAnUnbranchedAxon) {
  EXPECT_EQ(a3->GetBranchStart(), a1);
  EXPECT_EQ(soma->GetBranchStart(), soma);
}

TEST_F(BiobitTest, SomaNameMatching) {
  soma->name = "Jaw Motor";
  EXPECT_TRUE(soma->MatchesSomaName(""));
  EXPECT_TRUE(soma->MatchesSomaName("jaw MOTOR"));
  EXPECT_FALSE(soma->MatchesSomaName("jaw"));
  EXPECT_FALSE(a1->MatchesSomaName(""));
  soma->permissions.canDelete = false;
  EXPECT_FALSE(soma->MatchesSomaName(""));
}

TEST_F(BiobitTest, DestroyRecursion) {
  // Cutting the axon in the middle keeps the part toward the soma.
  a2->Destroy();
  EXPECT_TRUE(a2->IsDeleted() && a3->IsDeleted());
  EXPECT_FALSE(a1->IsDeleted());
  EXPECT_EQ(a1->Neighbours(), (std::vector<Biobit*>{soma}));
  EXPECT_EQ(a2->Tile(), nullptr);
  EXPECT_TRUE(T(0, 3, -3)->IsEmpty());
  EXPECT_EQ(soma->GetCell()->biobits, (std::vector<Biobit*>{soma, a1}));
  // Still listed (and found) until the next update.
  EXPECT_EQ(brain.FindBiobit(a2->Id()), a2);
  int id = a2->Id();
  brain.Update();
  EXPECT_EQ(brain.FindBiobit(id), nullptr);
  EXPECT_EQ(brain.Biobits().size(), 2u);
}

TEST_F(BiobitTest, DestroyingASomaTakesEverythingAndTwiceIsOnce) {
  Biobit* other = Soma(T(-3, 0, 3));
  soma->AddSynapse(other, "x");
  other->AddSynapse(a3, "x");
  soma->Destroy();
  EXPECT_TRUE(a1->IsDeleted() && a2->IsDeleted() && a3->IsDeleted());
  EXPECT_TRUE(soma->Synapses().empty());
  EXPECT_TRUE(soma->Neighbours().empty());
  EXPECT_TRUE(soma->GetCell()->biobits.empty());
  soma->Destroy();
  EXPECT_TRUE(soma->GetCell()->biobits.empty());
  // The other soma's synapse onto a dead tile goes with the next frame.
  brain.Update();
  EXPECT_TRUE(other->Synapses().empty());
  EXPECT_EQ(brain.Biobits().size(), 1u);
}

TEST_F(BiobitTest, CutAllConnections) {
  Biobit* other = Soma(T(-3, 0, 3));
  other->AddSynapse(soma, "x");
  other->AddSynapse(a3, "x");
  soma->AddSynapse(other, "x");
  soma->CutAllConnections();
  EXPECT_TRUE(soma->Synapses().empty());
  ASSERT_EQ(other->Synapses().size(), 1u);  // only the one onto the soma went
  EXPECT_EQ(other->Synapses()[0]->post, a3);
  EXPECT_TRUE(a1->IsDeleted() && a2->IsDeleted() && a3->IsDeleted());
  EXPECT_FALSE(soma->IsDeleted());
  EXPECT_TRUE(soma->Neighbours().empty());
}

TEST_F(BiobitTest, DeleteMarksTheCellAndUpdateOfATilelessBiobitDestroysIt) {
  soma->GetCell()->needsSetup = false;
  a3->Delete();
  EXPECT_TRUE(soma->GetCell()->needsSetup);
  a2->RemoveFromTile();
  brain.Update();
  EXPECT_TRUE(Logged("ERROR: biobit ended up without a tile somehow, removing itself"));
  EXPECT_TRUE(a2->IsDeleted());
}

// A document whose tiles lie off the grid loses them all at the first
// update: one line says how many, not a line each.
TEST_F(BiobitTest, TilelessBiobitsOfOneUpdateAreSaidInOneLine) {
  Biobit* other = Soma(T(2, 0, -2));
  Biobit* third = Soma(T(-2, 0, 2));
  a3->RemoveFromTile();
  other->RemoveFromTile();
  third->RemoveFromTile();
  brain.Update();
  EXPECT_TRUE(a3->IsDeleted() && other->IsDeleted() && third->IsDeleted());
  const auto said = std::count_if(logs.begin(), logs.end(),
                                  [](const std::string& l) { return l.find("without a tile") != std::string::npos; });
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(Logged("ERROR: 3 biobits ended up without a tile somehow, removing them"));
}

TEST_F(BiobitTest, GhostIsReplacedByALivingSoma) {
  soma->GetCell()->ghost = true;
  soma->look.graphic = "old";
  Biobit* fresh = Soma(T(3, 0, -3));
  fresh->SetScriptHash(kSomaScript);
  fresh->SetCustomGraphic("eye");
  FakeRelay relay;
  fresh->SetRelay(&relay);
  auto option = std::make_shared<ChoiceSlider>();
  option->Setup("Gain", 0.0f, 0.5f, 1.0f, 0.25f);
  fresh->AddOption(option);
  int runs = runner.runs;
  EXPECT_TRUE(G()->CanPlaceBiobit(soma->Tile(), fresh, true));
  soma->ReplaceGhostWith(fresh);
  EXPECT_FALSE(soma->GetCell()->ghost);
  EXPECT_EQ(relay.bound, soma);
  EXPECT_FALSE(soma->permissions.canDelete);
  EXPECT_EQ(soma->look.graphic, "eye");
  EXPECT_TRUE(soma->HasCustomGraphic());
  EXPECT_EQ(runner.runs, runs + 1);
  EXPECT_FLOAT_EQ(soma->membrane.capacitance, 0.5f);
  ASSERT_EQ(soma->Options().size(), 1u);
  EXPECT_NE(soma->Options()[0], option) << "the options are copied, not shared";
  EXPECT_EQ(soma->Options()[0]->Describe(), option->Describe());
  EXPECT_TRUE(fresh->IsDeleted());
  EXPECT_FALSE(a1->IsDeleted());
}

// Past the usual few, a biobit's links move from inside it to the heap;
// either way both ends keep them in order through links made and dropped.
TEST(BiobitLinksTest, KeepTheirOrderInsideAndOnTheHeap) {
  Biobit hub;
  std::vector<std::unique_ptr<Biobit>> others;
  std::vector<Biobit*> expected;
  for (int i = 0; i < 8; ++i) {
    others.push_back(std::make_unique<Biobit>());
    Biobit* other = others.back().get();
    Biobit::Connect(&hub, other);
    Biobit::Connect(other, &hub);  // linked once
    expected.push_back(other);
    EXPECT_EQ(hub.Neighbours(), expected) << i;
    EXPECT_EQ(other->Neighbours(), std::vector<Biobit*>{&hub}) << i;
  }
  for (size_t gone : {6u, 1u}) {
    Biobit::Disconnect(&hub, others[gone].get());
    expected.erase(std::find(expected.begin(), expected.end(), others[gone].get()));
    EXPECT_TRUE(others[gone]->Neighbours().empty());
  }
  EXPECT_EQ(hub.Neighbours(), expected);
  hub.UnlinkLeaving({others[0].get(), others[7].get()});
  EXPECT_EQ(hub.Neighbours(),
            (std::vector<Biobit*>{others[2].get(), others[3].get(), others[4].get(), others[5].get()}));
  Biobit::Connect(&hub, others[1].get());
  EXPECT_EQ(hub.Neighbours().ToVector().back(), others[1].get());
  EXPECT_EQ(hub.Neighbours().size(), 5u);
}
