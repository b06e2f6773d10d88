/*
 * Follows synapses between biobits from linking to removal, through substeps, changes of type and
 * JSON records. A synapse is held in its pre's list but puts a channel on both ends, so the tests
 * check both biobits after each kind of change. SetupAll comes before the substep tests run the
 * cells, and a substep updates the cells first and transmits afterwards, which puts a delivery one
 * substep ahead of the rules that react to it. Changes such as a destroyed post or a reset channel
 * list are taken up by the next Update of the brain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "DynamicsKit.h"
#include "brain/BiobitRecord.h"
#include "brain/Choice.h"
#include "support/BiobitTestAccess.h"

using nlohmann::ordered_json;

// Gives each test two somas, a and b, on tiles of the same brain. Their channels are cleared in
// SetUp so that the channel counts checked later come from the synapses under test. The base SetUp
// must run first because it prepares what Soma builds on.
class SynapseTest : public DynamicsTest {
 protected:
  void SetUp() override {
    DynamicsTest::SetUp();
    a = Soma(T(0, 0, 0));
    b = Soma(T(3, -3, 0));
    for (Biobit* x : {a, b}) x->ResetChannels(nullptr);
  }
  // Returns a plain pointer to the last synapse in the list of from, which keeps ownership, so it
  // dangles once that synapse is removed. AddSynapse adds nothing when from already has a synapse
  // to that post; the pointer is then simply the last one already there.
  Synapse* Link(Biobit* from, Biobit* to, const std::string& type = "excite.mc") {
    from->AddSynapse(to, type);
    return from->Synapses().back().get();
  }
  Biobit* a = nullptr;
  Biobit* b = nullptr;
};

TEST_F(SynapseTest, AddingMakesBothChannelsOnceAndRemovingTakesThemOff) {
  Synapse* s = Link(a, b);
  // The suffix is cut from the stored type, while the script is still run under its full name,
  // "excite.mc".
  EXPECT_EQ(s->type, "excite");
  EXPECT_EQ(s->name, "Excitatory");
  EXPECT_EQ(synapses.ran, (std::vector<std::string>{"excite.mc"}));
  ASSERT_EQ(a->Channels().size(), 1u);
  ASSERT_EQ(b->Channels().size(), 1u);
  EXPECT_EQ(a->Channels()[0], s->preChannel);
  EXPECT_EQ(b->Channels()[0]->Owner(), b);
  EXPECT_TRUE(a->HasSynapseTo(b));
  a->AddSynapse(b, "modulate");
  EXPECT_EQ(a->Synapses().size(), 1u) << "one synapse per post, whatever the type";
  // Removal by post must also take the channels off both biobits, although the synapse itself sat
  // in the list of a alone.
  a->RemoveSynapsesTo(b);
  EXPECT_TRUE(a->Synapses().empty());
  EXPECT_TRUE(a->Channels().empty());
  EXPECT_TRUE(b->Channels().empty());
}

TEST_F(SynapseTest, ChannelsComeBackAfterAResetThroughTheUpkeep) {
  Link(a, b);
  Synapse* in = Link(b, a);
  // Clears the channels of a but leaves both synapses in place, so Update has something to rebuild
  // them from. The pre channel of its own synapse comes back ahead of the post channel of the
  // incoming one.
  a->ResetChannels(nullptr);
  EXPECT_TRUE(a->Channels().empty());
  brain.Update();
  ASSERT_EQ(a->Channels().size(), 2u);
  EXPECT_EQ(a->Channels()[0], a->Synapses()[0]->preChannel);
  EXPECT_EQ(a->Channels()[1], in->postChannel);
}

TEST_F(SynapseTest, DestroyedPostDropsTheSynapseAndItsPreChannel) {
  Link(a, b);
  b->Destroy();
  // The check comes after an Update because Destroy alone is not shown to clean the list; from
  // then on a holds neither the synapse nor its channel, and b must not be touched.
  brain.Update();
  EXPECT_TRUE(a->Synapses().empty());
  EXPECT_TRUE(a->Channels().empty());
}

// The upkeep is left out while nothing in the brain changes: a change made
// after many quiet updates is still taken up by the next one, with the
// synapse's pre before or after its post in the brain's list.
TEST_F(SynapseTest, TheUpkeepTakesUpAChangeAfterQuietUpdates) {
  // The fixture makes a before b, so swapping the roles covers both list orders. Each round ends
  // by removing the synapse to post, which lets the next round start without one.
  for (bool preFirst : {true, false}) {
    SCOPED_TRACE(preFirst ? "pre first" : "post first");
    Biobit* pre = preFirst ? a : b;
    Biobit* post = preFirst ? b : a;
    Link(pre, post);
    for (int i = 0; i < 5; ++i) brain.Update();
    post->ResetChannels(nullptr);
    EXPECT_TRUE(post->Channels().empty());
    brain.Update();
    EXPECT_EQ(post->Channels().size(), 1u) << "the synapse's channel is back";
    for (int i = 0; i < 5; ++i) brain.Update();
    // The tile differs between the rounds: (-3, 3, 0) first, then (2, 0, -2).
    Biobit* doomed = Soma(T(preFirst ? -3 : 2, preFirst ? 3 : 0, preFirst ? 0 : -2));
    doomed->ResetChannels(nullptr);
    Link(pre, doomed);
    for (int i = 0; i < 5; ++i) brain.Update();
    doomed->Destroy();
    brain.Update();
    ASSERT_EQ(pre->Synapses().size(), 1u) << "the synapse onto the destroyed biobit went";
    EXPECT_EQ(pre->Synapses()[0]->post, post);
    pre->RemoveSynapsesTo(post);
  }
}

// The step reads whether a biobit has synapses from a mark beside its hot
// state: every way the list changes keeps the mark with it.
TEST_F(SynapseTest, TheHasSynapsesMarkFollowsTheList) {
  EXPECT_FALSE(a->HasSynapses());
  Link(a, b);
  EXPECT_TRUE(a->HasSynapses());
  EXPECT_FALSE(b->HasSynapses());
  a->RemoveSynapsesTo(b);
  EXPECT_FALSE(a->HasSynapses());
  Link(a, b);
  Biobit* c = Soma(T(-3, 3, 0));
  Link(a, c);
  // Removes the synapse to b and leaves the one to c, so the mark has to follow whether the list
  // is empty, not the mere fact of a removal.
  a->RemoveSynapse(a->Synapses().front().get());
  EXPECT_TRUE(a->HasSynapses()) << "one left";
  c->Destroy();
  brain.Update();
  EXPECT_TRUE(a->Synapses().empty());
  EXPECT_FALSE(a->HasSynapses());
  // A blank synapse without ends is enough to set the mark, and RemoveAllSynapses then has to cope
  // with those missing ends.
  a->TakeSynapse(std::make_unique<Synapse>());
  EXPECT_TRUE(a->HasSynapses());
  a->RemoveAllSynapses();
  EXPECT_FALSE(a->HasSynapses());
}

TEST_F(SynapseTest, StrengthChangeMarksOnlyWhenItDiffers) {
  Link(a, b);
  // Linking may have raised the counter already, so it is zeroed to see the effect of the strength
  // calls alone.
  BiobitTestAccess::SetChangeCounter(*a, 0);
  // A new synapse has strength 1, so this call changes nothing and leaves the counter at 0. The
  // next one, to 0.5, sets it to 2.
  a->SetSynapseStrength(1.0f);
  EXPECT_EQ(a->ChangeCounter(), 0);
  a->SetSynapseStrength(0.5f);
  EXPECT_EQ(a->ChangeCounter(), 2);
  EXPECT_EQ(a->Synapses()[0]->strength, 0.5f);
}

TEST_F(SynapseTest, ChangingTypeReplacesTheChannelsAndReplaysGrowth) {
  Synapse* s = Link(a, b);
  auto oldPost = s->postChannel;
  // Set by hand so that the change of type has a finished timer to restart; otherwise the later
  // check for false could pass without any replay.
  BiobitTestAccess::GrowTimer(*a)->done = true;
  BiobitTestAccess::SetChangeCounter(*a, 0);
  s->ChangeType("modulate", nullptr);
  ASSERT_EQ(b->Channels().size(), 1u);
  // The old shared pointer keeps the former channel alive, so the new channel cannot sit at its
  // address and pass for the same one.
  EXPECT_NE(b->Channels()[0], oldPost);
  EXPECT_EQ(b->Channels()[0]->ModulationGain(), 0.5f);
  EXPECT_FALSE(a->GrowTimer()->done);
  EXPECT_EQ(a->ChangeCounter(), 2);
  auto opt = std::make_shared<ChoiceVariant>();
  opt->SetVariants("Kind", "A", "B", "", "", 0);
  s->AddOption(opt);
  // A different class of option under the same name, "Kind". The name decides, so the list still
  // holds one entry.
  auto same = std::make_shared<ChoiceSlider>();
  same->Setup("Kind", 0, 1, 2, 1);
  s->AddOption(same);
  EXPECT_EQ(s->options.size(), 1u);
}

TEST_F(SynapseTest, TransmitterReachesThePostRulesOneSubstepLater) {
  Synapse* s = Link(a, b);
  SetupAll();
  IonChannel& post = *s->postChannel;
  // The cells run their rules first and the transmitter arrives after that. The post channel
  // therefore shows one received unit with an open level still at 0, and opens in the second
  // substep.
  Substep();
  EXPECT_EQ(s->preChannel->Released(), 1);
  EXPECT_EQ(post.Received(), 1) << "delivered after the cells' updates";
  EXPECT_EQ(post.OpenLevel(), 0.0f) << "its rules have not seen it yet";
  EXPECT_EQ(post.Scale(), 0.0f) << "the first substep's modulation factor is 0";
  Substep();
  EXPECT_EQ(post.OpenLevel(), 1.0f);
  EXPECT_FLOAT_EQ(post.Scale(), 1.0f) << "pre fully open, strength 1, no modulation";
  EXPECT_EQ(s->preChannel->Scale(), 1.0f);

  // A closed pre channel gives a zero scale, whatever the post channel's level.
  s->preChannel->SetOpenLevel(0.0f);
  s->preChannel->SetSpeed(0.0f, true);
  s->Transmit();
  EXPECT_EQ(post.Scale(), 0.0f);
}

TEST_F(SynapseTest, ModulationMultipliesTheNextSubstep) {
  Synapse* s = Link(a, b, "modulate");
  SetupAll();
  Substep();
  Substep();
  // The "modulate" type has a gain of 0.5, so one fully open channel brings the collected value to
  // 1 + 0.5 = 1.5.
  EXPECT_FLOAT_EQ(b->CollectedModulation(), 1.5f);
  // The cells' update turns the collected modulation into the factor that the next transmission
  // reads. Without it, Transmit would still use the factor of the substep before.
  for (const auto& c : brain.Cells()) c->Update(1.0f);
  EXPECT_FLOAT_EQ(b->ModulationFactor(), 1.5f);
  s->Transmit();
  EXPECT_FLOAT_EQ(s->postChannel->Scale(), 1.5f);
}

TEST_F(SynapseTest, GhostCellsDoNotTransmit) {
  Synapse* s = Link(a, b);
  SetupAll();
  Substep();
  Substep();
  a->GetCell()->ghost = true;
  s->postChannel->SetReceived(1);
  // With the pre channel closed, a transmission would bring the post scale down to 0. The scale
  // staying at 1 and the received count at 1 show that the ghost cell skipped it.
  s->preChannel->SetOpenLevel(0.0f);
  a->GetCell()->TransmitSynapses();
  EXPECT_FLOAT_EQ(s->postChannel->Scale(), 1.0f);
  EXPECT_EQ(s->postChannel->Received(), 1);
}

TEST_F(SynapseTest, PostChannelOfAMirroredPreRunsTwicePerSubstep) {
  Biobit* a1 = Grow(a, T(0, 1, -1), kAxon);
  Biobit* a2 = Grow(a1, T(0, 2, -2), kAxon);
  for (Biobit* x : {a1, a2}) x->ResetChannels(nullptr);
  Synapse* s = Link(a2, b);
  SetupAll();
  ASSERT_TRUE(a2->IsMirrored());
  IonChannel& post = *s->postChannel;
  // The script's own rules are replaced and the level starts at 0, so the result depends on the
  // speed and the number of runs alone.
  post.ClearRules();
  post.AddTrigger(TriggerVoltage::Create(&post, -1000.0f, true));
  post.SetOpenLevel(0.0f);
  post.OverrideOpen(true);
  post.SetSpeed(0.5f, true);
  for (const auto& c : brain.Cells()) c->Update(1.0f);
  // At speed 0.5 a run covers half of what is left to 1: the first gives 0.5, the second 0.75. A
  // single run would stop at 0.5.
  EXPECT_FLOAT_EQ(post.OpenLevel(), 0.75f);
}

// The brain's substeps take the synapses from lists made after the last
// edit: after each edit every synapse listed now must have run its
// channels (a mirrored tile's through the synapse) and transmitted.
TEST_F(SynapseTest, TheBrainsSubstepsRunAndTransmitTheSynapsesListedAfterEachEdit) {
  Biobit* a1 = Grow(a, T(0, 1, -1), kAxon);
  Biobit* a2 = Grow(a1, T(0, 2, -2), kAxon);
  Biobit* c = Soma(T(-3, 3, 0));
  for (Biobit* x : {a1, a2, c}) x->ResetChannels(nullptr);
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  // The edits build on one another, so their order matters. After the fourth, a2 keeps just its
  // synapse to c and a keeps its own to c; the last two switch how the axon tiles run without
  // changing the lists.
  const Case cases[] = {
      {"a mirrored tile's synapse", [&] { Link(a2, b); }},
      {"a soma's synapse", [&] { Link(a, c); }},
      {"a second one on the mirrored tile", [&] { Link(a2, c); }},
      {"the first one removed", [&] { a2->RemoveSynapse(a2->Synapses().front().get()); }},
      {"axon tiles simulated", [&] { a->GetCell()->simulateAxons = true; }},
      {"axon tiles mirrored again", [&] { a->GetCell()->simulateAxons = false; }},
  };
  SetupAll();
  // Simulated once before the first edit, so that lists from an earlier state exist and an edit
  // has to replace them.
  brain.Simulate(1.0f / 60.0f);
  for (const Case& edit : cases) {
    SCOPED_TRACE(edit.name);
    edit.edit();
    SetupAll();
    // Differs from the starting strength of 1, so a pre channel scale of 0.5 shows that a newly
    // added synapse transmitted with the strength set here.
    for (Biobit* x : {a, a2}) x->SetSynapseStrength(0.5f);
    brain.Simulate(1.0f / 60.0f);
    for (const auto& x : brain.Biobits()) {
      for (const auto& synapse : x->Synapses()) {
        EXPECT_EQ(synapse->preChannel->Released(), 1) << "its pre channel ran";
        EXPECT_EQ(synapse->postChannel->Received(), 1) << "it transmitted";
        EXPECT_EQ(synapse->preChannel->Scale(), 0.5f) << "it transmitted";
      }
    }
  }
  EXPECT_EQ(a2->IsMirrored(), true);
  EXPECT_EQ(a2->Synapses().size(), 1u);
}

TEST_F(SynapseTest, RecordRoundsStrengthAndKeepsOneChannelPerSide) {
  Synapse* s = Link(a, b);
  struct Row {
    float strength;
    double written;
  };
  // Strength is rounded to four decimals as a float and then widened, so the expected numbers are
  // double(0.1235f) and not the double 0.1235. The record keeps the last row's strength, 2, for
  // the load below.
  for (const Row& r : {Row{0.123456f, double(0.1235f)}, Row{-0.12345f, double(-0.1235f)}, Row{2.0f, 2.0}}) {
    s->strength = r.strength;
    EXPECT_EQ(s->ToJson()["str"].get<double>(), r.written);
  }
  ordered_json record = s->ToJson();
  EXPECT_EQ(record["n"], "Excitatory");
  EXPECT_EQ(record["pre"], a->Id());
  EXPECT_EQ(record["post"], b->Id());
  EXPECT_EQ(record["prechns"], ordered_json::array({kSynPreHash}));
  EXPECT_EQ(record["postchns"], ordered_json::array({kSynPostHash}));
  EXPECT_FALSE(record.contains("ops"));

  // Takes the channels off both biobits, so the counts after loading belong to the loaded synapse
  // alone.
  a->RemoveAllSynapses();
  // Loading also accepts this name and maps it to the type "excite".
  record["n"] = "glutamate";
  record["prechns"] = ordered_json::array({kSynPreHash, kLeakHash, kLeakHash});
  std::vector<Biobit*> all{a, b};
  auto back = Synapse::FromJson(record, all);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->type, "excite");
  EXPECT_EQ(back->pre, a);
  EXPECT_EQ(a->Channels().size(), 1u) << "only the first stored channel is made";
  EXPECT_EQ(a->Channels()[0]->ScriptHash(), kSynPreHash);
  EXPECT_EQ(b->Channels().size(), 1u);
  EXPECT_FLOAT_EQ(back->strength, 2.0f);
}

TEST_F(SynapseTest, RecordWithAMissingEndIsDroppedWithErrors) {
  ordered_json record = {
      {"n", "Excitatory"}, {"pre", 123}, {"post", b->Id()}, {"prechns", {kSynPreHash}}, {"postchns", {kSynPostHash}}};
  std::vector<Biobit*> all{a, b};
  // The post is found and the pre is not. The load must give null and leave no channel on b, the
  // end that does exist.
  EXPECT_EQ(Synapse::FromJson(record, all), nullptr);
  EXPECT_TRUE(Logged("ERROR: ERROR : synapse could not find its pre/post biobits!!!!"));
  EXPECT_TRUE(Logged("ERROR:     pre null! ID 123"));
  EXPECT_TRUE(b->Channels().empty());
}

TEST_F(SynapseTest, BiobitRecordsCarryOptionsAndSynapses) {
  Synapse* s = Link(a, b);
  s->strength = 0.5f;
  auto opt = std::make_shared<ChoiceVariant>();
  opt->SetVariants("Transmitter", "Glutamate", "GABA", "", "", 1);
  s->AddOption(opt);
  auto slider = std::make_shared<ChoiceSlider>();
  slider->Setup("Gain", 0, 1, 2, 1.5f);
  a->AddOption(slider);
  // Adding the same option twice keeps one entry.
  a->AddOption(slider);
  EXPECT_EQ(a->Options().size(), 1u);

  ordered_json records = SaveBiobitsToJson(brain);
  ordered_json aRecord = records[0];
  ASSERT_TRUE(aRecord.contains("ops"));
  ASSERT_TRUE(aRecord.contains("syns"));
  // A synapse is written under its pre alone, so the record of b has none.
  EXPECT_FALSE(records[1].contains("syns"));

  Brain other;
  other.Init();
  std::vector<Biobit*> loaded = LoadBiobitsFromJson(records, other);
  ASSERT_EQ(loaded.size(), 2u);
  Biobit* la = loaded[0];
  Biobit* lb = loaded[1];
  ASSERT_EQ(la->Options().size(), 1u);
  EXPECT_EQ(la->Options()[0]->Describe(), slider->Describe());
  // The option must be a new object with equal content; a shared one would tie the two brains
  // together.
  EXPECT_NE(la->Options()[0], a->Options()[0]);
  ASSERT_EQ(la->Synapses().size(), 1u);
  Synapse* ls = la->Synapses()[0].get();
  EXPECT_EQ(ls->post, lb);
  EXPECT_FLOAT_EQ(ls->strength, 0.5f);
  ASSERT_EQ(ls->options.size(), 1u);
  EXPECT_EQ(ls->options[0]->Describe(), opt->Describe());
  EXPECT_EQ(la->Channels().size(), 1u);
  EXPECT_EQ(lb->Channels().size(), 1u);
  EXPECT_EQ(la->ChangeCounter(), 2);
  // Saving the loaded brain gives the same JSON, so the ids that synapse records use for their
  // ends survive the trip as well.
  EXPECT_EQ(SaveBiobitsToJson(other), records);
}

TEST_F(SynapseTest, SynapseFiledUnderAnotherBiobitIsDropped) {
  Link(a, b);
  ordered_json records = SaveBiobitsToJson(brain);
  // The record still names a as its pre but now sits under b. The mismatch makes the loader drop
  // it, along with the channels on both ends.
  records[1]["syns"] = records[0]["syns"];
  records[0].erase("syns");
  Brain other;
  other.Init();
  std::vector<Biobit*> loaded = LoadBiobitsFromJson(records, other);
  EXPECT_TRUE(loaded[0]->Synapses().empty());
  EXPECT_TRUE(loaded[1]->Synapses().empty());
  EXPECT_TRUE(loaded[0]->Channels().empty());
  EXPECT_TRUE(loaded[1]->Channels().empty());
}

TEST_F(SynapseTest, NeuriteTypeChangeRescriptsTheWholeNeuriteKeepingOptions) {
  Biobit* a1 = Grow(a, T(0, 1, -1), kAxon);
  Biobit* a2 = Grow(a1, T(0, 2, -2), kAxon);
  auto slider = std::make_shared<ChoiceSlider>();
  slider->Setup("Gain", 0, 1, 2, 1.5f);
  a2->AddOption(slider);
  a->ApplyNeuriteTypeToBranch(kDendrite);
  EXPECT_TRUE(runner.names.empty()) << "a soma changes nothing";
  a1->ApplyNeuriteTypeToBranch(kDendrite);
  // One script run for a1 and one for a2, the tile that grew from it: the change spreads along the
  // branch from the biobit it is called on.
  EXPECT_EQ(runner.names, (std::vector<std::string>{"neurite_dendrite.mc", "neurite_dendrite.mc"}));
  EXPECT_EQ(a1->NeuriteType(), kDendrite);
  EXPECT_EQ(a2->NeuriteType(), kDendrite);
  ASSERT_EQ(a2->Options().size(), 1u);
  // Running the script again replaces the option object, so the setting is carried over by content
  // and not by pointer.
  EXPECT_NE(a2->Options()[0], slider);
  EXPECT_EQ(a2->Options()[0]->Describe(), slider->Describe());
  a->name = "motor neuron";
  EXPECT_EQ(a->GetTypeLabel(), "Motor Neuron Soma");
}

TEST_F(SynapseTest, CopiedGanglionKeepsNoChannelOfASynapseLeftBehind) {
  Ganglion* second = brain.AddGanglion();
  // Puts b in the second ganglion while a stays in the first, so copying the second leaves the pre
  // of the synapse behind.
  b->PlaceOnTile(second->GetTileAt(0, 0, 0), true);
  Link(a, b);
  // The biobit records go at index 4 of the document; the zeros before them just hold the places.
  ordered_json document = ordered_json::array({0, 0, 0, 0, SaveBiobitsToJson(brain)});
  brain.AddGanglionFromJson(second, document);
  Ganglion* copy = brain.Ganglia().back().get();
  Biobit* copied = copy->GetTileAt(0, 0, 0)->biobits.at(0);
  EXPECT_NE(copied, b);
  EXPECT_TRUE(copied->Channels().empty());
  EXPECT_EQ(b->Channels().size(), 1u);
}
