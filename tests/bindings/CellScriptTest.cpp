// Cell scripts: properties, options, channels and bundles of a biobit.
#include "BindingsTestKit.h"
#include "bindings/BiobitScriptInterface.h"
#include "brain/BiobitRecord.h"
#include "brain/Bundle.h"
#include "brain/Choice.h"

namespace {

using CellScripts = BindingsTest;

// Opening shared by the cell scripts in these tests. It registers the cell object and leaves the
// body of initialize open, so a text appended to it has to end with "};". The tests then apply the
// script to a biobit and read the result from the biobit's fields, its options, channels and
// bundle, and the log.
const char kHeader[] = "var cell = registercell(); initialize = func() { ";

TEST_F(CellScripts, PropertiesReadAndWrite) {
  // The order of the assignments matters. can_accept_connections copies what efferent reads right
  // after it was set to 1, and the name comes last because it joins values set or changed earlier.
  Biobit* b =
      Scripted("t_cell_props", std::string(kHeader) +
                                   "cell.name = 'n'; cell.desc = 'd'; cell.text = 't'; cell.graphic = 'g.svg';"
                                   " cell.type = axon; cell.capacitance = 2; cell.resistance = 7;"
                                   " cell.starting_voltage = -60; cell.can_delete = 0; cell.efferent = 1;"
                                   " cell.can_accept_connections = cell.efferent; cell.simulate_axons = 1;"
                                   " cell.optionlabel = 5; cell.name = cell.name + cell.type + cell.can_move; };");
  // The name is joined from left to right as text, with numbers written to one decimal: 'n', then
  // 1.0 for the axon type, then 1.0 for can_move. The numbers are not added up.
  EXPECT_EQ(b->name, "n1.01.0");
  EXPECT_EQ(b->look.description, "d");
  EXPECT_EQ(b->look.text, "t");
  EXPECT_EQ(b->look.graphic, "g.svg");
  EXPECT_EQ(b->NeuriteType(), kAxon);
  EXPECT_EQ(b->GrowTimer()->duration, 80);
  EXPECT_EQ(b->membrane.capacitance, 2.0f);
  EXPECT_EQ(b->membrane.resistance, 7.0f);
  EXPECT_EQ(b->membrane.startingVoltage, -60.0f);
  EXPECT_FALSE(b->permissions.canDelete);
  EXPECT_TRUE(b->permissions.canMove);                // efferent = 1 sets can_move
  EXPECT_FALSE(b->permissions.canConnect);            // and clears can_connect
  EXPECT_FALSE(b->permissions.canAcceptConnections);  // efferent always reads 0
  EXPECT_TRUE(b->GetCell()->simulateAxons);

  // Without a cell, simulate_axons reads 1 and cannot be set.
  File("cells/t_cell_nocell.mc",
       std::string(kHeader) +
           "cell.simulate_axons = 0; cell.name = '' + cell.simulate_axons; cell.print(); cell.add_option(1); };");
  // This biobit is set up but given no cell, so the script is applied straight through its
  // interface. Load takes the file's base name, without folder or extension.
  Biobit loose;
  loose.Setup();
  BiobitScriptInterface::Load("t_cell_nocell")->ApplyToBiobit(loose);
  // The empty text in front turns the number into text. Reading 1.0 shows that the 0 assigned just
  // before had no effect.
  EXPECT_EQ(loose.name, "1.0");
  EXPECT_TRUE(Logged("Need to be in debug mode to print dazuv params!"));
}

TEST_F(CellScripts, OptionsAreMadeOnceAndRead) {
  // Sliders take either lowest and highest, or lowest, start and highest. Both spellings,
  // add_variants and add_varients, are accepted, and the two channels differ just in their option.
  const std::string script = std::string(kHeader) +
                             "cell.add_slider('gain', 0, 10); cell.add_slider('mid', 0, 2, 10);"
                             " cell.add_slider('keep', 0, -255, 10); cell.add_variants('sees', 'all', 'rock');"
                             " cell.add_varients('more', 'a', 'b', 'c', 'd');"
                             " cell.set_default_option('gain', 50); cell.set_default_option('sees', 7);"
                             " cell.set_default_option('more', 'C');"
                             " cell.name = cell.get_selected_option('GAIN') + '|' + cell.get_selected_option('more')"
                             " + '|' + cell.get_selected_option('none');"
                             " cell.add_channel('leak'); cell.add_channel('leak', 'fast'); };";
  Biobit* b = Scripted("t_cell_options", script);
  // Three sliders and two variants, stored in the order of the calls. The indexes below rely on
  // that order.
  ASSERT_EQ(b->Options().size(), 5u);
  auto* gain = dynamic_cast<ChoiceSlider*>(b->Options()[0].get());
  EXPECT_EQ(gain->range.x, 0.0f);
  // x is the lowest value, y the start and z the highest. With just 0 and 10 given, the start lies
  // halfway, at 5.
  EXPECT_EQ(gain->range.y, 5.0f);
  EXPECT_EQ(gain->range.z, 10.0f);
  EXPECT_EQ(gain->value, 10.0f);  // set_default_option clamps 50
  EXPECT_EQ(dynamic_cast<ChoiceSlider*>(b->Options()[1].get())->value, 2.0f);
  // The start of -255 lies below the range from 0 to 10, and the slider ends up at 0.
  EXPECT_EQ(dynamic_cast<ChoiceSlider*>(b->Options()[2].get())->value, 0.0f);
  // A default of 7 is beyond the two texts of this variant, so its first text stays selected.
  EXPECT_EQ(dynamic_cast<ChoiceVariant*>(b->Options()[3].get())->GetSelected(), "all");
  // 'GAIN' finds 'gain' and 'C' selects 'c', so case does not matter for names or texts. The
  // unknown option adds empty text and an error line, and the script goes on.
  EXPECT_EQ(b->name, "10.0|c|");
  EXPECT_TRUE(Logged("ERROR: can't find option 'none'"));
  // Adding the same channel name twice gives two channels; duplicates are not merged.
  ASSERT_EQ(b->Channels().size(), 2u);
  EXPECT_EQ(b->Channels()[0]->Option(), "");
  EXPECT_EQ(b->Channels()[1]->Option(), "fast");

  // Applied again with options it has: they stay, channels are made anew.
  dynamic_cast<ChoiceSlider*>(b->Options()[0].get())->value = 3.0f;
  // Taken after gain was changed to 3, so the list handed back to the script carries that value.
  ChoiceList own = b->Options();
  b->ApplyScriptByName("t_cell_options", &own);
  ASSERT_EQ(b->Options().size(), 5u);
  // The script asks for a default of 50 again, which would give 10. The 3 shows that an option the
  // biobit already has keeps its value.
  EXPECT_EQ(dynamic_cast<ChoiceSlider*>(b->Options()[0].get())->value, 3.0f);
  EXPECT_EQ(b->name, "3.0|c|");
  EXPECT_EQ(b->Channels().size(), 2u);
}

TEST_F(CellScripts, ChannelsByNameOrHashAndBundles) {
  // Made without an owner, just to learn the script's hash, so the test holds no fixed number.
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const std::string script =
      std::string(kHeader) + "cell.add_channel(" + std::to_string(leak->ScriptHash()) +
      "); cell.add_channel(''); cell.add_channel('../x'); cell.add_to_bundle('bundle_harpoon', 2.7); };";
  Biobit* b = Scripted("t_cell_hash", script);
  // Three channels are asked for, but the empty name and the name with a path are refused, which
  // leaves the one given by hash.
  ASSERT_EQ(b->Channels().size(), 1u);
  EXPECT_EQ(b->Channels()[0]->ScriptHash(), leak->ScriptHash());
  EXPECT_TRUE(Logged("invalid ion channel!    name = ''  ||  hash = '0'"));
  EXPECT_TRUE(Logged("ERROR: refused channel script name '../x' from a script"));
  ASSERT_TRUE(b->GetBundle());
  EXPECT_TRUE(b->IsBundleBase());
  // Every application appends again.
  b->ApplyScriptByName("t_cell_hash", nullptr);
  EXPECT_EQ(b->GetBundle()->pendingNames, (std::vector<std::string>{"bundle_harpoon", "bundle_harpoon"}));
  // The direction 2.7 is cut to 2, not rounded to 3. Names and directions grow together, one entry
  // per application.
  EXPECT_EQ(b->GetBundle()->pendingDirections, (std::vector<int>{2, 2}));
}

// A loaded record whose hash names no script (a hand-edited file, a table
// entry dropped as forged) keeps the hash to save under, and the load says
// so: its neuron does nothing.
TEST_F(CellScripts, ALoadedHashThatNamesNoScriptIsReportedAndKept) {
  // A script the game does have supplies the good hash, so the two records below differ in whether
  // their hash can be found.
  Biobit* shipped = NewBiobit();
  shipped->ApplyScriptByName("soma_default", nullptr);
  const int soma = shipped->ScriptHash();
  auto record = [](int id, int hash) {
    return nlohmann::ordered_json{{"gang", 0}, {"cid", id}, {"id", id},      {"x", id},
                                  {"y", -id},  {"z", 0},    {"script", hash}};
  };
  // Cleared so that the error count below covers the loading alone.
  logs.clear();
  std::vector<Biobit*> loaded =
      LoadBiobitsFromJson(nlohmann::ordered_json::array({record(1, soma), record(2, 42)}), brain);
  ASSERT_EQ(loaded.size(), 2u);
  // The good record still gets its script although the one after it fails.
  EXPECT_TRUE(loaded[0]->IsSoma());
  EXPECT_EQ(loaded[1]->ScriptHash(), 42);
  EXPECT_EQ(loaded[1]->name, "");
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_TRUE(Logged("ERROR: could not find a cell script with hash 42 for biobit 2; it keeps its defaults"));
}

TEST_F(CellScripts, ShippedCellsConfigureTheirBiobits) {
  struct Case {
    const char* name;
    int type;
    size_t options;
    size_t bundleMembers;
    bool sensory;
  };
  // The columns are script name, neurite type, number of options, number of pending bundle
  // members, and whether a sensory channel is expected.
  const Case cases[] = {
      {"soma_default", kSoma, 0, 0, false},
      {"soma_motor", kSoma, 0, 0, false},
      {"soma_motor_jet", kSoma, 0, 0, false},
      {"soma_photophore", kSoma, 0, 0, false},
      {"soma_sensory", kSoma, 0, 0, true},
      {"soma_sensory_eye", kSoma, 4, 0, true},
      {"soma_sensory_sucker", kSoma, 1, 0, true},
      {"soma_orientation_base", kSoma, 0, 6, false},
      {"soma_harpoon_base", kSoma, 0, 3, false},
      {"neurite_axon", kAxon, 0, 0, false},
      {"neurite_axon_simulated", kAxon, 0, 0, false},
      {"neurite_dendrite", kDendrite, 0, 0, false},
      {"bundle_direction", kSoma, 0, 0, true},
      {"bundle_harpoon", kSoma, 0, 0, true},
  };
  for (const Case& c : cases) {
    Biobit* b = NewBiobit();
    b->ApplyScriptByName(c.name, nullptr);
    EXPECT_NE(b->ScriptHash(), 0) << c.name;
    EXPECT_EQ(b->NeuriteType(), c.type) << c.name;
    EXPECT_EQ(b->Options().size(), c.options) << c.name;
    // A biobit without a bundle counts as having zero members.
    EXPECT_EQ(b->GetBundle() ? b->GetBundle()->pendingNames.size() : 0u, c.bundleMembers) << c.name;
    bool sensory = false;
    for (const auto& ch : b->Channels()) {
      if (ch->IsSensory()) {
        sensory = true;
        // A sensory channel must also bring at least one timer, whichever script added it.
        EXPECT_FALSE(ch->Timers().empty()) << c.name;
      }
    }
    EXPECT_EQ(sensory, c.sensory) << c.name;
  }
  Biobit* eye = NewBiobit();
  eye->ApplyScriptByName("soma_sensory_eye", nullptr);
  auto range = std::dynamic_pointer_cast<ChoiceSlider>(FindChoiceByName(eye->Options(), "range"));
  ASSERT_TRUE(range);
  // y is the start value of the slider, not its upper end.
  EXPECT_EQ(range->range.y, 1.0f);
  auto arc = std::dynamic_pointer_cast<ChoiceSlider>(FindChoiceByName(eye->Options(), "arc"));
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->value, 60.0f);
  auto touchy = std::dynamic_pointer_cast<ChoiceVariant>(FindChoiceByName(eye->Options(), "touchy"));
  ASSERT_TRUE(touchy);
  // The comparison is exact, so the empty fourth text belongs to the expected result.
  EXPECT_EQ(touchy->variants, (std::vector<std::string>{"normal", "high", "low", ""}));
  Biobit* orientation = NewBiobit();
  orientation->ApplyScriptByName("soma_orientation_base", nullptr);
  // The six members from the table come in order, one for each direction from 0 to 5.
  EXPECT_EQ(orientation->GetBundle()->pendingDirections, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The logs are not cleared anywhere in this test, so this covers all the scripts applied above.
  EXPECT_EQ(ErrorLines(), 0);
  EXPECT_TRUE(printed.empty());
}

}  // namespace
