#include <gtest/gtest.h>

#include <cstring>

#include "BrainTestKit.h"
#include "brain/BiobitRecord.h"
#include "brain/cells/Synapse.h"
#include "support/BiobitTestAccess.h"

namespace {

// The first candidate the shared generator gives after a seed.
int CandidateAfter(uint32_t seed, int draws) {
  GameRandom::SetSeed(seed);
  int c = 0;
  for (int i = 0; i < draws; ++i) c = static_cast<int>(10000.0f + 89999.0f * GameRandom::Next());
  return c;
}

}  // namespace

TEST_F(BrainTest, NewBrain) {
  Brain b;
  b.Init();
  ASSERT_EQ(b.Ganglia().size(), 1u);
  EXPECT_EQ(b.Ganglia()[0]->id, 0);
  EXPECT_EQ(b.CurrentGanglion(), b.Ganglia()[0].get());
  EXPECT_FLOAT_EQ(b.outsideIons.Get(0), 150.0f);
  EXPECT_FLOAT_EQ(b.outsideIons.Get(1), 4.0f);
  EXPECT_EQ(b.optogeneticsLight, 0);
  EXPECT_FALSE(b.destroyed || b.paused);
  EXPECT_TRUE(b.Biobits().empty() && b.Cells().empty());
}

TEST_F(BrainTest, NewCellIdsFillGaps) {
  EXPECT_EQ(brain.NewCellId(), 1);
  for (int id : {1, 2, 4}) brain.GetOrCreateCell(id);
  EXPECT_EQ(brain.NewCellId(), 3);
  // An existing id gives the same cell; 0 always makes a new one.
  Cell* two = brain.GetOrCreateCell(2);
  EXPECT_EQ(brain.GetOrCreateCell(2), two);
  size_t before = brain.Cells().size();
  brain.GetOrCreateCell(0);
  brain.GetOrCreateCell(0);
  EXPECT_EQ(brain.Cells().size(), before + 2);
}

TEST_F(BrainTest, NewBiobitIdFollowsTheSeededDraws) {
  // A seed whose first two candidates have different short names, so that a
  // clash with the first forces the second draw.
  uint32_t seed = 777;
  while (ShortNameIndex(CandidateAfter(seed, 2)) == ShortNameIndex(CandidateAfter(seed, 1))) ++seed;
  int first = CandidateAfter(seed, 1);
  int second = CandidateAfter(seed, 2);
  GameRandom::SetSeed(seed);
  EXPECT_EQ(brain.NewBiobitId(), first);
  EXPECT_GE(first, 10000);
  EXPECT_LE(first, 99998);

  // A biobit whose id differs but whose short name equals the first candidate's
  // forces a second draw.
  Biobit* s = Soma(T(0, 0, 0));
  BiobitTestAccess::SetId(*s, first + kShortNameCount);
  GameRandom::SetSeed(seed);
  EXPECT_EQ(brain.NewBiobitId(), second);
}

TEST_F(BrainTest, FullBrainRefusesNewBiobits) {
  // One biobit per short name, all on one tile of axons.
  Biobit* first = Soma(T(0, 0, 0));
  for (int i = 1; i < kShortNameCount; ++i) Grow(first, T(1, 0, -1));
  ASSERT_EQ(brain.Biobits().size(), static_cast<size_t>(kShortNameCount));
  std::vector<bool> seen(kShortNameCount);
  for (const auto& b : brain.Biobits()) {
    EXPECT_FALSE(seen[ShortNameIndex(b->Id())]) << b->Id();
    seen[ShortNameIndex(b->Id())] = true;
  }
  EXPECT_EQ(brain.NewBiobitId(), 0);
  EXPECT_TRUE(Logged("ERROR: all 552 short names are in use; no new biobit id"));
  // A biobit may give up its own name when it is the only one left.
  int id = brain.NewBiobitId(first);
  EXPECT_EQ(ShortNameIndex(id), ShortNameIndex(first->Id()));

  auto extra = std::make_unique<Biobit>();
  extra->Setup();
  extra->SetCell(first->GetCell());
  extra->PlaceOnTile(T(2, 0, -2), true);
  EXPECT_EQ(brain.AddBiobit(std::move(extra)), nullptr);
  EXPECT_TRUE(T(2, 0, -2)->IsEmpty());
  EXPECT_EQ(first->GetCell()->biobits.size(), static_cast<size_t>(kShortNameCount));
}

TEST_F(BrainTest, DestroyGanglionRefusalsAndCurrent) {
  EXPECT_FALSE(brain.DestroyGanglion(G(0), false));
  EXPECT_EQ(logs.back(), "Cannot destroy final ganglion in brain.");

  brain.AddGanglion();
  brain.AddGanglion();
  Biobit* motor = Soma(T(0, 0, 0, 1));
  motor->permissions.canDelete = false;
  Biobit* plain = Soma(T(2, 0, -2, 1));
  EXPECT_FALSE(brain.DestroyGanglion(G(1), false));
  EXPECT_EQ(logs.back(), "Aborted destruction of ganglia due to presence of motor/sensory neurons.");
  EXPECT_EQ(brain.CurrentGanglion(), G(1));
  EXPECT_FALSE(motor->IsDeleted() || plain->IsDeleted());

  // The second of three goes; ids close up; the current one moves to the first.
  motor->permissions.canDelete = true;
  Ganglion* third = G(2);
  EXPECT_TRUE(brain.DestroyGanglion(G(1), false));
  EXPECT_TRUE(motor->IsDeleted() && plain->IsDeleted());
  ASSERT_EQ(brain.Ganglia().size(), 2u);
  EXPECT_EQ(G(1), third);
  EXPECT_EQ(third->id, 1);
  EXPECT_EQ(brain.CurrentGanglion(), G(0));
  brain.Update();
  EXPECT_TRUE(brain.Biobits().empty());

  // Destroying the current first ganglion makes the next one current.
  EXPECT_TRUE(brain.DestroyGanglion(G(0), false));
  EXPECT_EQ(brain.CurrentGanglion(), third);
  EXPECT_EQ(third->id, 0);
  // With force even the last one goes; nothing is left current.
  EXPECT_TRUE(brain.DestroyGanglion(third, true));
  EXPECT_TRUE(brain.Ganglia().empty());
  EXPECT_EQ(brain.CurrentGanglion(), nullptr);
}

TEST_F(BrainTest, SwapAndRenumberGanglia) {
  Ganglion* a = G(0);
  Ganglion* b = brain.AddGanglion();
  Ganglion* c = brain.AddGanglion();
  brain.SwapGanglia(a, a);
  EXPECT_EQ(logs.back(), "ERROR: Can't swap a ganglion with itself!");
  brain.SwapGanglia(nullptr, nullptr);
  EXPECT_EQ(logs.back(), "ERROR: Can't swap a ganglion with itself!");
  brain.SwapGanglia(a, nullptr);
  EXPECT_EQ(logs.back(), "ERROR: Can't swap a null ganglion!");
  brain.SwapGanglia(a, c);
  EXPECT_EQ(G(0), c);
  EXPECT_EQ(G(1), b);
  EXPECT_EQ(G(2), a);
  EXPECT_EQ(a->id, 2);
  EXPECT_EQ(c->id, 0);
  EXPECT_EQ(brain.CurrentGanglion(), a);
  a->id = 9;
  brain.RenumberGanglia();
  EXPECT_EQ(a->id, 2);
}

TEST_F(BrainTest, LooseEndsAndDestroyAll) {
  brain.AddGanglion();
  // A neurite that reaches the port (0, 7, -7) from inside its own ganglion.
  Biobit* soma = Soma(T(0, 5, -5));
  Biobit* a1 = Grow(soma, T(0, 6, -6));
  Biobit* port = Grow(a1, T(0, 7, -7));
  // One that comes in through a port of ganglion 1 from ganglion 0.
  Biobit* inPort = Grow(port, T(0, -7, 7, 1));
  EXPECT_EQ(brain.GetLooseEnds(), (std::vector<Biobit*>{port}));
  (void)inPort;

  brain.DestroyAllBiobits();
  for (const auto& b : brain.Biobits()) EXPECT_TRUE(b->IsDeleted());
  brain.Update();
  EXPECT_TRUE(brain.Biobits().empty());
}

TEST_F(BrainTest, UpdateFreesDeletedBiobitsWithoutLeavingLinks) {
  Biobit* pre = Soma(T(0, 0, 0));
  Biobit* post = Soma(T(3, 0, -3));
  Biobit* postAxon = Grow(post, T(3, 1, -4));
  Biobit* tail = Grow(postAxon, T(3, 2, -5));
  pre->AddSynapse(tail, "x");
  // The axon destroys itself (and the tail) during the update, after `pre`
  // ran its upkeep; the tail is freed in the same update, so the synapse onto
  // it must go with it.
  postAxon->RemoveFromTile();
  brain.Update();
  EXPECT_TRUE(postAxon->IsDeleted());
  EXPECT_TRUE(pre->Synapses().empty());
  brain.Update();
  EXPECT_EQ(brain.Biobits().size(), 2u);
}

TEST_F(BrainTest, PausedBrainDoesNotSimulate) {
  Biobit* ghost = Soma(T(0, 0, 0));
  ghost->GetCell()->ghost = true;
  ghost->voltage = 12.0f;
  brain.paused = true;
  brain.Simulate(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(ghost->voltage, 12.0f);
  brain.paused = false;
  brain.Simulate(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(ghost->voltage, -70.0f);
}

// A deferred frame update (run beside the step) must see the same order of
// effects as one run at the frame's start: a change made between the two
// places, as a photophore destroying its soma or an organ's limb dying,
// A brain freed while its update waits leaves the queue, and a queue freed
// first lets its brains go: neither is read once freed.
TEST_F(BrainTest, AWaitingUpdateLeavesItsQueueWhenEitherGoes) {
  auto settled = [] {
    auto b = std::make_unique<Brain>();
    b->Init();
    b->Update();
    b->Update();
    return b;
  };
  BrainUpdateQueue queue;
  std::unique_ptr<Brain> first = settled();
  std::unique_ptr<Brain> second = settled();
  first->DeferUpdate(queue);
  second->DeferUpdate(queue);
  first.reset();
  EXPECT_FALSE(queue.Empty());
  queue.CatchUpAll();
  EXPECT_TRUE(queue.Empty());
  {
    BrainUpdateQueue gone;
    second->DeferUpdate(gone);
  }
  second->NoteChange();
  second->CatchUp();
  second.reset();
  EXPECT_TRUE(queue.Empty());
}

// runs the waiting update first.
TEST_F(BrainTest, ADeferredUpdateKeepsTheOrderOfChangesMadeBeforeTheStep) {
  struct Circuit {
    Biobit* sender;
    Biobit* senderTip;
    Biobit* receiver;
    Biobit* dendriteTip;
  };
  struct Case {
    const char* change;
    void (*apply)(const Circuit&);
  };
  const Case cases[] = {
      {"a dendrite tile deleted (its cell set up again)", [](const Circuit& c) { c.dendriteTip->Delete(); }},
      {"a soma destroyed with its axon", [](const Circuit& c) { c.sender->Destroy(); }},
      {"a biobit marked changed", [](const Circuit& c) { c.receiver->MarkChanged(); }},
  };
  constexpr int kChangeFrame = 4;
  BrainUpdateQueue queue;  // as a dish's
  // Per frame: each biobit's voltage bits, change counter and whether it is
  // still listed.
  auto run = [&](const Case& change, bool defer) {
    GameRandom::SetSeed(20240601);
    brain.Init();
    Circuit c{};
    c.sender = Soma(T(0, 0, 0));
    Biobit* axon = Grow(c.sender, T(0, 1, -1));
    c.senderTip = Grow(axon, T(0, 2, -2));
    c.receiver = Soma(T(3, 0, -3));
    Biobit* dendrite = Grow(c.receiver, T(3, 1, -4), kDendrite);
    c.dendriteTip = Grow(dendrite, T(3, 2, -5), kDendrite);
    c.senderTip->AddSynapse(dendrite, "x");
    std::vector<int> ids;
    for (const auto& b : brain.Biobits()) ids.push_back(b->Id());
    std::vector<std::vector<uint64_t>> trace;
    for (int frame = 0; frame < 8; ++frame) {
      if (defer) {
        brain.DeferUpdate(queue);
      } else {
        brain.Update();
      }
      if (frame == kChangeFrame) {
        // Unchanged since two updates, the brain lets its update wait.
        if (defer) {
          EXPECT_FALSE(c.receiver->VoltageHistory().empty()) << change.change;
        }
        change.apply(c);
      }
      brain.CatchUp();
      // As organs do in their step: the sender excited, the receiver inhibited.
      // The sender may be gone (freed): looked up by its id.
      for (const auto& b : brain.Biobits()) {
        if (b->Id() == ids.front() && !b->IsDeleted()) b->stimulation = 3;
      }
      c.receiver->stimulation = -3;
      brain.Simulate(1.0f / 60.0f);
      std::vector<uint64_t> state;
      for (int id : ids) {
        const Biobit* b = nullptr;
        for (const auto& listed : brain.Biobits()) {
          if (listed->Id() == id) b = listed.get();
        }
        uint32_t bits = 0;
        if (b) std::memcpy(&bits, &b->voltage, sizeof bits);
        state.push_back(b ? (uint64_t{bits} << 8) | static_cast<uint64_t>(b->ChangeCounter()) : UINT64_MAX);
      }
      trace.push_back(state);
    }
    return trace;
  };
  for (const Case& change : cases) {
    EXPECT_EQ(run(change, true), run(change, false)) << change.change;
  }
}
