/*
 * Pins down how organs come into being and how they deal with their soma, options, branches and
 * touch listeners. CreateOrganByName builds an organ from a name and OrganFromJson from a saved
 * record; both can link it to a Biobit, which points back to the organ through its relay. That
 * link is the shared state behind most cases: options are read through it, stimulation opens its
 * channels, and either side may go first. The touch cases instead put bodies into the dish world
 * and run LiveStep before reading the counter or the listeners.
 */
#include <cmath>
#include <typeinfo>

#include "body/organs/OrganAesthetic.h"
#include "body/organs/OrganBalloon.h"
#include "body/organs/OrganHarpoon.h"
#include "body/organs/OrganJet.h"
#include "body/organs/OrganLarynx.h"
#include "body/organs/OrganMouth.h"
#include "body/organs/OrganOrientation.h"
#include "body/organs/OrganSight.h"
#include "body/organs/OrganSucker.h"
#include "body/organs/OrganTooth.h"
#include "body/organs/OrganTouch.h"
#include "body/OrganTestKit.h"

namespace {

TEST_F(OrganTest, FactoryMakesEachKindWithItsSomaAndTouchSettings) {
  struct Case {
    // name is what the caller passes, type what the organ keeps: the same text in lower case, so
    // "JET" becomes "jet" and "larynxA3" becomes "larynxa3". The soma script is set even for kinds
    // with hasCell false.
    const char* name;
    const std::type_info& kind;
    const char* type;
    bool hasCell;
    bool touchSensing;
    const char* soma;
  };
  const Case cases[] = {
      {"aesthetic", typeid(OrganAesthetic), "aesthetic", false, false, "soma_default.mc"},
      {"touch", typeid(OrganTouch), "touch", true, true, "soma_sensory.mc"},
      {"touchsensor", typeid(OrganTouch), "touchsensor", true, true, "soma_sensory.mc"},
      {"Sight", typeid(OrganSight), "sight", true, false, "soma_sensory_eye.mc"},
      {"orientation", typeid(OrganOrientation), "orientation", true, false, "soma_orientation_base.mc"},
      {"balloon", typeid(OrganBalloon), "balloon", true, false, "soma_motor.mc"},
      {"sucker", typeid(OrganSucker), "sucker", true, true, "soma_sensory_sucker.mc"},
      {"harpoon", typeid(OrganHarpoon), "harpoon", true, true, "soma_harpoon_base.mc"},
      {"JET", typeid(OrganJet), "jet", true, false, "soma_motor_jet.mc"},
      {"tooth", typeid(OrganTooth), "tooth", false, true, "soma_default.mc"},
      {"larynx_3", typeid(OrganLarynx), "larynx_3", true, false, "soma_motor.mc"},
      {"larynxA3", typeid(OrganLarynx), "larynxa3", true, false, "soma_motor.mc"},
      {"eat", typeid(OrganMouth), "eat", false, true, "soma_default.mc"},
      {"eatveggie", typeid(OrganMouth), "eatveggie", false, true, "soma_default.mc"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Organ> organ = CreateOrganByName(&dish, nullptr, c.name, &brain, -1);
    ASSERT_NE(organ, nullptr) << c.name;
    // typeid on the dereferenced pointer gives the organ's real class, so a class derived from the
    // expected one would fail here too.
    EXPECT_EQ(typeid(*organ), c.kind) << c.name;
    EXPECT_EQ(organ->type, c.type);
    EXPECT_EQ(organ->hasCell, c.hasCell) << c.name;
    EXPECT_EQ(organ->touchSensing, c.touchSensing) << c.name;
    EXPECT_EQ(organ->somaScript, c.soma) << c.name;
    EXPECT_EQ(organ->dish, &dish);
  }
  // Both mouth names make the same class and differ in their starting bite. The temporary organ
  // lives to the end of the statement, so the reference stays valid, and a wrong class makes the
  // cast throw.
  EXPECT_EQ(dynamic_cast<OrganMouth&>(*CreateOrganByName(&dish, nullptr, "eatveggie", &brain, -1)).biteDamage, 0.0f);
  EXPECT_EQ(dynamic_cast<OrganMouth&>(*CreateOrganByName(&dish, nullptr, "eat", &brain, -1)).biteDamage, 2.5f);
  EXPECT_TRUE(dynamic_cast<OrganTouch&>(*CreateOrganByName(&dish, nullptr, "touchsensor", &brain, -1)).intangible);
}

TEST_F(OrganTest, UnknownNamesAndCallsWithoutASoundMakeNothing) {
  // larynx_7 has no call sound; "larynx" names call_.wav; a path in the number is refused.
  for (const char* name : {"veggie", "larynx_7", "larynx", "larynx_../../x", "larynx_3/", ""}) {
    // Without this, the message logged for an earlier name would satisfy the check for the next
    // one.
    logs.clear();
    EXPECT_EQ(CreateOrganByName(&dish, nullptr, name, &brain, 0), nullptr) << name;
    EXPECT_TRUE(Logged("ERROR : on organ creation, UNRECOGNIZED organ name '")) << name;
  }
  EXPECT_EQ(LarynxName("larynx_3"), "larynx_3");
  // A name that passes comes back unchanged; one that is refused comes back as this fixed marker,
  // not as an empty string.
  EXPECT_EQ(LarynxName("larynx_7"), "XXXXXXXXXXXXXXXXXX");
}

TEST_F(OrganTest, SomasAreMadeLinkedOrLeftOutAsAsked) {
  Biobit* soma = Soma(2);
  Organ* linked = Make("sight", AddBranch(0, 0), soma);
  EXPECT_EQ(linked->cell, soma);
  EXPECT_EQ(soma->GetRelay(), linked);
  // A soma tied to an organ is locked against deletion, whether it was handed in, as here, or made
  // along with the organ, as with the balloon below.
  EXPECT_FALSE(soma->permissions.canDelete);
  // The record holds the soma's id, not its contents. An ordered_json compares its members in
  // order, so the order of writing is checked as well.
  EXPECT_EQ(linked->ToJson(), (nlohmann::ordered_json{{"type", "sight"}, {"cell", soma->Id()}}));

  // Id 0 asks for a new soma, while the id of a living one links to that.
  organs.push_back(CreateOrganByName(&dish, AddBranch(5, 0), "balloon", &brain, 0));
  ASSERT_NE(organs.back()->cell, nullptr);
  EXPECT_FALSE(organs.back()->cell->permissions.canDelete);

  logs.clear();
  // An id that no neuron has is no reason to refuse the organ: it is made without a soma and the
  // failure is logged.
  organs.push_back(CreateOrganByName(&dish, nullptr, "jet", &brain, 987654));
  EXPECT_EQ(organs.back()->cell, nullptr);
  EXPECT_TRUE(Logged("FAILED to find neuron with id 987654"));

  for (const char* name : {"tooth", "eat", "aesthetic"}) {
    // Kinds without a cell ignore the id, both the 0 that would make a soma and the id of a real
    // one.
    for (int id : {0, soma->Id()}) {
      auto organ = CreateOrganByName(&dish, nullptr, name, &brain, id);
      EXPECT_EQ(organ->cell, nullptr) << name;
      EXPECT_FALSE(organ->ToJson().contains("cell")) << name;
    }
  }
}

TEST_F(OrganTest, TheSomaLinkOutlivesNeitherSide) {
  organs.push_back(CreateOrganByName(&dish, AddBranch(0, 3), "jet", &brain, 0));
  Organ* jet = organs.back().get();
  // Exactly one soma was made, and its name is the organ's script without the ".mc" ending.
  EXPECT_EQ(madeFrom, std::vector<std::string>{"soma_motor_jet"});
  Biobit* soma = jet->cell;
  ASSERT_NE(soma, nullptr);
  EXPECT_EQ(soma->GetRelay(), static_cast<BiobitRelay*>(jet));
  AddSlider(soma, "thrust", 2.0f);

  // The brain frees a destroyed soma at its next update: the organ lets go and reads defaults.
  soma->Destroy();
  // After this update the local soma pointer dangles, so the checks that follow go through jet
  // alone.
  brain.Update();
  EXPECT_EQ(jet->cell, nullptr);
  // The destroyed soma's slider held 2.0, so getting 1.0 back shows that the caller's default is
  // used and nothing is read from the old options.
  EXPECT_FLOAT_EQ(jet->GetSliderValue("thrust", 1.0f), 1.0f);
  EXPECT_FALSE(jet->ToJson().contains("cell"));
  // Nothing is compared here: stimulating and stepping an organ that has lost its soma just has to
  // run through.
  jet->Stimulate();
  LiveStep();

  // An organ that goes first clears its soma's back-link.
  Biobit* kept = Soma(1);
  organs.push_back(CreateOrganByName(&dish, nullptr, "touch", &brain, kept->Id()));
  // Dropping the owning pointer destroys the organ, while the soma lives on in the brain and must
  // not keep a pointer to it.
  organs.pop_back();
  EXPECT_EQ(kept->GetRelay(), nullptr);
}

TEST_F(OrganTest, ABranchAddedTwiceIsListenedToOnce) {
  Branch* branch = AddBranch(0, 0);
  Organ* touch = Make("touch", branch);
  // Make has already added this branch, so this call is the repeat; the null after it must be
  // ignored as well.
  touch->AddBranch(branch);
  touch->AddBranch(nullptr);
  EXPECT_EQ(touch->branches.size(), 1u);
  EXPECT_EQ(touch->listeners.size(), 1u);
  EXPECT_EQ(branch->organ, touch);
}

TEST_F(OrganTest, StimulationOpensAShareOfTheSensoryChannels) {
  struct Case {
    float fraction;
    int channels;
    int opened;
  };
  // The counts fit the whole part of fraction times channels, plus one, held to the number of
  // channels: 0.5 of 4 gives 2 + 1 = 3, and 0.4 of 3 gives 1 + 1 = 2. So zero and negative
  // fractions still open one, NaN opens all, and a soma with no sensory channels opens none.
  const Case cases[] = {{0.0f, 3, 1}, {0.4f, 3, 2}, {0.5f, 4, 3},  {1.0f, 3, 3},
                        {2.0f, 3, 3}, {NAN, 3, 3},  {-1.0f, 2, 1}, {0.0f, 0, 0}};
  Organ* organ = Make("sight", nullptr);
  for (const Case& c : cases) {
    Biobit* cell = Soma(c.channels);
    organ->StimulateFraction(c.fraction, cell);
    EXPECT_EQ(OpenSensory(cell), c.opened) << c.fraction << " of " << c.channels;
    // The first channel of a test soma is not a sensory one and is there even when Soma is asked
    // for 0, so the index is valid in each case.
    EXPECT_FALSE(cell->Channels()[0]->IsOpen()) << "only sensory channels open";
  }
  Biobit* cell = Soma(3);
  auto& timer = *CreateNamedTimer(400, cell->Channels()[1]->Timers(), "t");
  // The timer is put in its finished state, so that stimulation has to rewind it to the full 400
  // and clear done, not merely open the channel.
  timer.remaining = 0;
  timer.done = true;
  organ->Stimulate(cell);
  EXPECT_EQ(OpenSensory(cell), 3);
  EXPECT_EQ(timer.remaining, 400);
  EXPECT_FALSE(timer.done);
  organ->Stimulate();  // no soma: nothing, no crash
}

TEST_F(OrganTest, OptionsAreFoundByLabelWhateverTheCase) {
  Biobit* soma = Soma(1);
  AddSlider(soma, "bouyancy", 0.5f);
  AddVariant(soma, "Sees", "rock");
  Organ* organ = Make("balloon", nullptr, soma);
  ASSERT_NE(organ->FindOption("BOUYANCY"), nullptr);
  EXPECT_EQ(organ->FindOption("BOUYANCY")->label, "bouyancy");
  EXPECT_FLOAT_EQ(organ->GetSliderValue("Bouyancy", 1.0f), 0.5f);
  EXPECT_EQ(organ->GetOption("sees", "all"), "rock");
  EXPECT_EQ(organ->GetOption("bouyancy", "x"), "x") << "a slider is no variant";
  EXPECT_FLOAT_EQ(organ->GetSliderValue("sees", 7.0f), 7.0f) << "a variant is no slider";
  Organ* cellless = Make("tooth", nullptr);
  // The field is set by hand because the factory gives a tooth no soma. Even with one in place,
  // its options must stay out of reach.
  cellless->cell = soma;
  EXPECT_EQ(cellless->FindOption("bouyancy"), nullptr) << "organs without a soma have no options";

  // Several at once: each the option FindOption gives, the first of a label.
  AddVariant(soma, "BOUYANCY", "rock");
  // The new variant's label differs from the slider's only in case, so "Bouyancy" must still find
  // the older slider. "sees" and "SEES" ask for one option twice, and both slots must be filled.
  const std::string_view asked[] = {"sees", "Bouyancy", "arc", "SEES"};
  // Left uninitialised: FindOptions has to write each slot it is asked for, with null where no
  // label matches.
  Choice* found[4];
  organ->FindOptions(asked, found, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(found[i], organ->FindOption(std::string(asked[i]))) << asked[i];
  EXPECT_EQ(found[1]->label, "bouyancy");
  EXPECT_EQ(found[2], nullptr);
  // found[0] still holds the option from the call before, so the null expected next must have been
  // written by this one.
  cellless->FindOptions(asked, found, 1);
  EXPECT_EQ(found[0], nullptr);

  // Beyond ASCII: letters lower-case by their own rules, other bytes only match themselves.
  struct Case {
    const char* label;
    const char* asked;
    bool found;
  };
  // The literals with raw bytes are split because a hex escape swallows every hex digit after it,
  // and both b and B are hex digits. Those bytes are not valid UTF-8, so FF matches FF but not FE.
  const Case cases[] = {
      {"Größe", "GRÖßE", true},
      {"ΦΩΣ", "φωσ", true},
      {"Größe", "GROSSE", false},
      {"Größe", "Grosse", false},
      {"Àx", "àX", true},
      {"A\xFF"
       "b",
       "a\xFF"
       "B",
       true},
      {"A\xFF"
       "b",
       "a\xFE"
       "B",
       false},
      {"K", "\xE2\x84\xAA", false},  // the kelvin sign stays itself
      {"\xE2\x84\xAA", "k", false},  // nor does a plain label match it
      {"Ab\xC3\x9F", "aBss", false},
  };
  for (const Case& c : cases) {
    Biobit* labelled = Soma(1);
    AddSlider(labelled, c.label, 0.5f);
    Organ* owner = Make("balloon", nullptr, labelled);
    EXPECT_EQ(owner->FindOption(c.asked) != nullptr, c.found) << c.label << " / " << c.asked;
  }
}

TEST_F(OrganTest, SensorsNeverReachATouchHandler) {
  auto* touch = Make<OrganTouch>("touch", AddBranch(0, 0), Soma(1));
  b2Body* ghost = MakeBox(World(), 0.5f, 0, 1, 1, b2_staticBody, true);
  LiveStep();
  LiveStep();
  EXPECT_EQ(touch->touchCounter, 0);
  // The ghost stays where it is, so the count can only come from this solid box, which overlaps
  // the branch from the other side.
  MakeBox(World(), -0.5f, 0, 1, 1, b2_staticBody);
  LiveStep();
  LiveStep();
  EXPECT_GT(touch->touchCounter, 0);
  (void)ghost;
}

// A listener nothing touches is passed over, not ended: the organ's next
// listener still hears its touch, and a finished one still leaves the list.
TEST_F(OrganTest, AQuietListenerNeitherHidesALaterTouchNorKeepsAFinishedOne) {
  // This branch lies 20 units off, out of the wall's reach, and is added first so that its
  // listener comes before the one that is touched.
  Branch* quiet = AddBranch(20, 0);
  auto* touch = Make<OrganTouch>("touch", quiet, Soma(1));
  touch->AddBranch(AddBranch(0, 0));
  ASSERT_EQ(touch->listeners.size(), 2u);
  MakeBox(World(), -0.5f, 0, 1, 1, b2_staticBody);
  LiveStep();
  LiveStep();
  EXPECT_TRUE(touch->listeners[0]->touching.empty());
  EXPECT_GT(touch->touchCounter, 0) << "the second branch's touch";
  // Unregistering only marks the listener as finished; it leaves the list during the next step.
  touch->listeners[0]->Unregister();
  LiveStep();
  ASSERT_EQ(touch->listeners.size(), 1u);
  // The list has closed up while branches has not, so listener 0 now belongs to branch 1: the two
  // indices no longer match.
  EXPECT_EQ(touch->listeners[0]->fixture, touch->branches[1]->body->GetFixtureList());
  EXPECT_GT(touch->touchCounter, 0);
}

TEST_F(OrganTest, KindRecordsRoundTrip) {
  struct Case {
    nlohmann::ordered_json record;
    nlohmann::ordered_json written;
  };
  // A flag left out of a mouth's record is written back as true. Damage is held between 0 and
  // 3.0e38, which still fits a float: -3 becomes 0 and 1e300 becomes 3.0e38.
  const Case cases[] = {
      {{{"type", "eat"}, {"carni", false}}, {{"type", "eat"}, {"carni", false}, {"herbi", true}}},
      {{{"type", "eatveggie"}, {"herbi", false}, {"carni", "yes"}},
       {{"type", "eatveggie"}, {"carni", true}, {"herbi", false}}},
      {{{"type", "tooth"}, {"damage", 4.5}}, {{"type", "tooth"}, {"damage", 4.5}}},
      {{{"type", "tooth"}}, {{"type", "tooth"}, {"damage", 0.0}}},
      {{{"type", "tooth"}, {"damage", -3}}, {{"type", "tooth"}, {"damage", 0.0}}},
      {{{"type", "tooth"}, {"damage", 1e300}}, {{"type", "tooth"}, {"damage", 3.0e38f}}},
      {{{"type", "aesthetic"}, {"cell", 12}}, {{"type", "aesthetic"}}},
  };
  for (const Case& c : cases) {
    auto organ = OrganFromJson(c.record, &dish, &brain, AddBranch(0, 0));
    ASSERT_NE(organ, nullptr) << c.record.dump();
    EXPECT_EQ(organ->ToJson(), c.written) << c.record.dump();
  }
  EXPECT_EQ(OrganFromJson({{"type", "veggie"}}, &dish, &brain, nullptr), nullptr);
  // A record that is no JSON object gives null, just like an unknown type.
  EXPECT_EQ(OrganFromJson(nlohmann::ordered_json::array(), &dish, &brain, nullptr), nullptr);
}

TEST_F(OrganTest, IntangibleTouchMakesSensorsOnlyWhenNamedSo) {
  Branch* byName = AddBranch(0, 0);
  Make("touchsensor", byName);
  // The name alone makes the organ intangible before it gets its branch, so the branch's fixture
  // is turned into a sensor.
  EXPECT_TRUE(byName->body->GetFixtureList()->IsSensor());

  Branch* byRecord = AddBranch(10, 0);
  // Here the organ is made as a plain "touch" with its branch, and the flag is read afterwards: it
  // is kept and saved again, but the fixture stays solid.
  auto organ = OrganFromJson({{"type", "touch"}, {"intangible", true}}, &dish, &brain, byRecord);
  EXPECT_TRUE(dynamic_cast<OrganTouch&>(*organ).intangible);
  EXPECT_FALSE(byRecord->body->GetFixtureList()->IsSensor()) << "the branch came before the record";
  EXPECT_EQ(organ->ToJson()["intangible"], true);
  EXPECT_NE(organ->cell, nullptr) << "a celled organ saved without a cell gets a new soma";
}

}  // namespace
