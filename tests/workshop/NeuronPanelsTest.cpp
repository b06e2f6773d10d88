/*
 * Tests the strip that shows the one selected biobit, with its channel rows, option menus,
 * property panels and graph, through a live editor window. A test builds somas and axons, shows
 * one, then types, clicks or picks a menu item and checks both the widgets and the model behind
 * them. Model changes reach the widgets on a later tick, at times through a rebuild that replaces
 * them, so dots and choices are fetched again afterwards. Menu picks reach the model when the
 * option section is polled, which several tests do by hand to see the result at once.
 */
#include <cmath>
#include <limits>

#include "BrainEditorKit.h"
#include "app/Cursor.h"
#include "app/SharedObjects.h"
#include "body/ChoiceMenu.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/IonTrigger.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiField.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "workshop/panels/ChannelRows.h"
#include "workshop/panels/CircuitPanels.h"
#include "workshop/panels/ExpandButton.h"
#include "workshop/panels/NeuronDetailPanel.h"
#include "workshop/panels/NeuronGraphs.h"
#include "workshop/panels/BiobitOptionSection.h"
#include "workshop/panels/PropertyPanels.h"
#include "support/BiobitTestAccess.h"

namespace braintest {
namespace {

class NeuronPanelsTest : public BrainEditorTest {
 protected:
  NeuronDetailPanel& Panel() { return *window->DetailPanel(); }
  // The biobit becomes the only selection and the panel shows it, faded in.
  void Show(Biobit* b) {
    window->SetSelection({b->Id()});
    Tick(30);
  }
  // Gives the first channel of that name, or null when the biobit has none, so a test can check
  // for absence too.
  std::shared_ptr<IonChannel> ChannelNamed(const Biobit* b, const std::string& name) {
    for (const auto& c : b->Channels()) {
      if (c->Name() == name) return c;
    }
    return nullptr;
  }
  // Ion 0 is sodium and ion 1 potassium, here and in the conductance, reversal and concentration
  // indexes below.
  ChannelRow& Row(int ion) { return *Panel().rowSection->rows[ion]; }
  std::vector<std::string> DotNames(int ion) {
    std::vector<std::string> names;
    // A dot can stand for several channels of one script, so its first channel gives the name for
    // the whole dot.
    for (ChannelDot* dot : Row(ion).Dots()) names.push_back(dot->channels.front()->Name());
    return names;
  }
  // An item without a tooltip gives an empty list, the same as a tooltip without lines.
  std::vector<std::string> TooltipLines(ZelGuiMenubar& bar, const ZelGuiElement* item) {
    std::vector<std::string> out;
    if (ZelGuiTooltip* tip = bar.FindTooltipFor(item)) {
      for (ZelGuiLabel* l : tip->lines) out.push_back(l->text);
    }
    return out;
  }
  // The tick after the move lets the widget under the mouse be found before the button goes down.
  // Press and release fall in separate ticks, and shift is held across the whole click.
  void ClickAt(const Vector2& p, bool shift = false) {
    MoveMouse(p.x, p.y);
    Tick();
    if (shift) Press(KeyCode::kShift);
    Press(1);
    Tick();
    Release(1);
    if (shift) Release(KeyCode::kShift);
    Tick();
  }
  static Vector2 CentreOf(ZelGuiElement& e) {
    const Vector2 t = e.GetTopLeft();
    return {t.x + e.size.x / 2, t.y + e.size.y / 2};
  }
  // A value typed into a field and committed with Enter.
  void Type(ZelGuiField& field, const std::string& text) {
    // The text is set in the box directly rather than key by key; 13 is the Enter key.
    field.BeginEdit();
    field.textBox->SetText(text, true);
    Tap(13);
    Tick();
  }
  // A property panel opened and faded in.
  void Open(ZelGuiElement& panel) {
    panel.SetShown(true);
    Tick(30);
  }
};

TEST_F(NeuronPanelsTest, TheStripShowsOneBiobitAndFollowsHeightChangesAndDeletion) {
  Biobit* a = Soma(T(0, 0, 0));
  Show(a);
  NeuronDetailPanel& p = Panel();
  EXPECT_TRUE(p.IsShown());
  EXPECT_EQ(p.titleLabel->text, "Neuron Soma");
  // The short strip is 190 px high and the tall one 400. The graph takes 50 px less in both
  // states: 140 and 350.
  EXPECT_EQ(p.panelShape->GetTopLeft().y, 768 - 190);
  EXPECT_EQ(p.mvGraph->voltageGraph->size.y, 140);
  EXPECT_EQ(p.mvGraph->voltageGraph->data, window->TraceOf(a->Id()).get());
  p.cellPanel->SetShown(true);
  Tick(30);
  window->Render(canvas);
  const std::vector<std::string> texts = TextsDrawn();
  for (const char* text : {"Neuron Soma", "Na", "K", "Leak", "Cell Properties", "Internal"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  p.cellPanel->SetShown(false);

  Tap(KeyCode::kBacktick);
  EXPECT_EQ(p.panelShape->GetTopLeft().y, 768 - 400);
  EXPECT_EQ(p.mvGraph->voltageGraph->size.y, 350);
  EXPECT_EQ(p.mvGraph->stimGraph->size.y, 350);
  EXPECT_EQ(p.mvGraph->reversalGraphs[1]->size.y, 350);
  EXPECT_EQ(p.expandButton->icon->path, "gfx/brain/graph_contract.png");
  Tick();
  Tap(KeyCode::kBacktick);
  EXPECT_EQ(p.panelShape->GetTopLeft().y, 768 - 190);
  EXPECT_EQ(p.mvGraph->voltageGraph->size.y, 140);

  // The same biobit again keeps the panel and an open channel panel as they
  // were; a change counted down to 1 rebuilds it.
  p.channelPanel->ShowChannel(ChannelNamed(a, "K"));
  p.channelPanel->SetShown(true);
  // The dot's address tells a kept row from a rebuilt one: the same pointer after three ticks
  // means that the row was not remade.
  ChannelDot* before = Row(1).Dots().front();
  Tick(3);
  EXPECT_TRUE(p.channelPanel->IsShown());
  EXPECT_EQ(Row(1).Dots().front(), before);
  BiobitTestAccess::SetChangeCounter(*a, 1);
  Step([&] { p.Update(canvas); });
  EXPECT_NE(Row(1).Dots().front(), before);

  // Another neuron keeps the panel on the same channel script; a biobit
  // without it closes the panel.
  Biobit* b = Soma(T(2, -2, 0));
  Show(b);
  EXPECT_TRUE(p.channelPanel->IsShown());
  EXPECT_EQ(p.channelPanel->channel, ChannelNamed(b, "K"));
  Biobit* bare = Soma(T(-2, 2, 0));
  // Taking the channel straight out of the list leaves a soma with nothing for the open channel
  // panel to follow.
  std::erase(BiobitTestAccess::Channels(*bare), ChannelNamed(bare, "K"));
  Show(bare);
  EXPECT_FALSE(p.channelPanel->IsShown());

  Show(b);
  // Deleting the shown biobit leaves the strip with placeholder texts, and the cell panel, which
  // has no cell left to edit, closes.
  b->Delete();
  Tick(2);
  EXPECT_EQ(p.titleLabel->text, "( No neuron selected )");
  EXPECT_EQ(p.mvGraph->capacitanceLabel->text, "Capacitance: -");
  EXPECT_FALSE(p.cellPanel->IsShown());
}

TEST_F(NeuronPanelsTest, EditButtonTogglesTheCellPanelAndThePanelTakesTheMouse) {
  Biobit* a = Soma(T(0, 0, 0));
  Show(a);
  NeuronDetailPanel& p = Panel();
  const Vector2 edit = CentreOf(*p.editButton);
  // The button is 22 px square, so its centre lies 11 px in from its corner at 12 px from the left
  // and 28 px above the screen's bottom.
  EXPECT_NEAR(edit.x, 12 + 11, 0.01);
  EXPECT_NEAR(edit.y, 768 - 28 + 11, 0.01);
  ClickAt(edit);
  EXPECT_TRUE(p.cellPanel->IsShown());
  // The button's alpha doubles as the open mark: 1 while the cell panel is shown, 0 once it is
  // closed.
  EXPECT_EQ(p.editButton->colour.alpha, 1);
  ClickAt(edit);
  EXPECT_FALSE(p.cellPanel->IsShown());
  EXPECT_EQ(p.editButton->colour.alpha, 0);

  // y = 700 lies below the strip's top at 768 - 190 = 578, so the mouse is over the panel, which
  // must claim it before a tile behind can be hovered.
  MoveMouse(600, 700);
  Tick();
  EXPECT_TRUE(Shared().cursor->IsUsed());
  EXPECT_EQ(window->HoveredTile(), nullptr);
}

TEST_F(NeuronPanelsTest, OptionMenusStandInRowsOrColumnsAndApplyTheirChange) {
  Biobit* pace = Soma(T(0, 0, 0), "pacemaker");
  Biobit* other = Soma(T(2, -2, 0));
  pace->AddSynapse(other, TypeKey(0));
  // The slider shows a value of its own range, not the raw strength: 3 reads 2.5 here, and the 0.1
  // set further down reads 0.25.
  pace->Synapses().front()->strength = 3;
  Show(pace);
  BiobitOptionSection& options = *Panel().optionSection;
  ASSERT_EQ(options.menus.size(), 4u);  // mode, beat, synapse type, strength
  EXPECT_EQ(options.GetWidth(), 320);
  // Each synapse type shows its picture in place of its name.
  ZelGuiMenubar& types = *options.menus[2]->element;
  ASSERT_EQ(types.tag, "synapse_type");
  for (int i = 0; i < SynapseTypeCount(); ++i) {
    auto* item = dynamic_cast<ZelGuiShape*>(types.GetItem(i));
    ASSERT_NE(item, nullptr) << i;
    auto* icon = dynamic_cast<ZelGuiGraphic*>(item->icon);
    ASSERT_NE(icon, nullptr) << i;
    EXPECT_GT(icon->size.x, 0) << SynapseTypeNameAt(i) << " has no picture";
  }
  auto* strength = dynamic_cast<ChoiceSlider*>(options.menus.back()->choice.get());
  ASSERT_NE(strength, nullptr);
  EXPECT_FLOAT_EQ(strength->value, 2.5f);
  // Right to left in one row, the first 8 px inside the panel's right edge.
  const float right = options.menus[0]->element->GetTopLeft().x + options.menus[0]->element->size.x;
  EXPECT_FLOAT_EQ(right, 1024 - 8);
  EXPECT_LT(options.menus[1]->element->GetTopLeft().x, options.menus[0]->element->GetTopLeft().x);

  Tap(KeyCode::kBacktick);
  // In the tall strip the menus stand in a column, so the section halves its width from 320 to 160
  // px and the first two menus share one left edge.
  EXPECT_EQ(options.GetWidth(), 160);
  EXPECT_FLOAT_EQ(options.menus[1]->element->GetTopLeft().x, options.menus[0]->element->GetTopLeft().x);
  Tap(KeyCode::kBacktick);

  pace->Synapses().front()->strength = 0.1f;
  // MarkChanged asks for the rebuild, and two ticks are enough to carry it out.
  pace->MarkChanged();
  Tick(2);
  // The choice is looked up again after the rebuild rather than read through the earlier pointer,
  // which belonged to the old menus.
  strength = dynamic_cast<ChoiceSlider*>(options.menus.back()->choice.get());
  EXPECT_FLOAT_EQ(strength->value, 0.25f);

  // Mode "inhibit" re-runs the cell script: the pacemaker channel lets potassium out.
  ChoiceMenu& mode = *options.menus[0];
  ASSERT_EQ(mode.element->tag, "biobit_script");
  // Picking an item only moves the menu's selection. The change reaches the biobit in PollMenus,
  // which is why the log is cleared between the two.
  ASSERT_TRUE(mode.element->SelectIndex(1));
  logLines.clear();
  EXPECT_TRUE(options.PollMenus(*pace));
  EXPECT_EQ(logLines.front(), "Implementing change for : biobit_script");
  const auto beat = ChannelNamed(pace, "Pacemaker");
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->GetConductance(0), 0);
  EXPECT_EQ(beat->GetConductance(1), 80);

  // Strength acts on every synapse.
  Biobit* third = Soma(T(-2, 2, 0));
  pace->AddSynapse(third, TypeKey(0));
  // The selection goes to another biobit and back so that the menus are built anew, now with two
  // synapses behind the strength slider.
  Show(other);
  Show(pace);
  auto* slider = dynamic_cast<ZelGuiSlider*>(options.menus.back()->element.get());
  ASSERT_NE(slider, nullptr);
  slider->SelectIndex(6);
  EXPECT_TRUE(options.PollMenus(*pace));
  for (const auto& s : pace->Synapses()) EXPECT_FLOAT_EQ(s->strength, slider->GetValue());

  // Without the edit_brain flag the section offers no menus at all and gives up its width.
  host.flags["edit_brain"] = false;
  Show(other);
  Show(pace);
  EXPECT_TRUE(options.menus.empty());
  EXPECT_EQ(options.GetWidth(), 0);
}

// Whatever the options, no two menus share a pixel, short or tall, and
// each stays inside the strip, its items below its caption: an eye (two
// sliders, then two variant menus), a pacemaker with a synapse, an arrow
// key (four variants, taller than the short strip) with a synapse, and a
// cell of four variants, a slider and four variants twice (two menus of
// four are taller than the tall strip).
TEST_F(NeuronPanelsTest, OptionMenusNeverOverlap) {
  // The script gives four menus in a set order: mode, gain, band and tone. It has to be written
  // before LoadCellTypes reads the cell scripts.
  roots.WriteData("cells/test_dial.mc",
                  "var cell = registercell();\n"
                  "initialize = func() { cell.name = 'dial'; cell.type = soma; cell.graphic = 'cell_basic.svg';"
                  " cell.add_variants('mode', 'a', 'b', 'c', 'd');"
                  " cell.add_slider('gain', 0.5, 1.0, 2.0); cell.add_variants('band', 'a', 'b', 'c', 'd');"
                  " cell.add_variants('tone', 'a', 'b', 'c', 'd');"
                  " cell.add_channel('leak'); };\n");
  LoadCellTypes();
  Biobit* eye = Soma(T(0, 0, 0), "soma_sensory_eye.mc");
  Biobit* pace = Soma(T(2, -2, 0), "pacemaker");
  Biobit* key = Soma(T(-2, 2, 0), "soma_key.mc");
  Biobit* dial = Soma(T(4, -2, -2), "test_dial");
  // Type and strength menus come with outgoing synapses. The pacemaker and the key gain them here,
  // while the eye at the receiving end keeps just its own four menus.
  pace->AddSynapse(eye, TypeKey(0));
  key->AddSynapse(eye, TypeKey(0));
  struct Box {
    float x0, y0, x1, y1;
  };
  // A menu's box: the bar and every item of it, wherever its items hang.
  auto boxOf = [](ZelGuiMenubar& bar) {
    Vector2 t = bar.GetTopLeft();
    Box box{t.x, t.y, t.x + bar.size.x, t.y + bar.size.y};
    for (ZelGuiElement* item : bar.Items()) {
      t = item->GetTopLeft();
      box = {std::min(box.x0, t.x), std::min(box.y0, t.y), std::max(box.x1, t.x + item->size.x),
             std::max(box.y1, t.y + item->size.y)};
    }
    return box;
  };
  struct Case {
    const char* name;
    Biobit* biobit;
    size_t menus;
  };
  // The pacemaker's four are mode, beat, synapse type and strength; the arrow key's three are its
  // one set of variants and the same two synapse menus.
  for (const Case& c :
       {Case{"eye", eye, 4}, Case{"pacemaker", pace, 4}, Case{"arrow key", key, 3}, Case{"dial", dial, 4}}) {
    for (bool tall : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (tall ? " tall" : " short"));
      Show(c.biobit);
      // The tall state outlives a change of selection, so the key is tapped only when the strip is
      // not yet as wanted. An unconditional tap would flip it the wrong way on some rounds.
      if (Panel().tall != tall) Tap(KeyCode::kBacktick);
      Tick(2);
      const auto& menus = Panel().optionSection->menus;
      ASSERT_EQ(menus.size(), c.menus);
      const Vector2 strip = Panel().panelShape->GetTopLeft();
      for (size_t i = 0; i < menus.size(); ++i) {
        ZelGuiMenubar& bar = *menus[i]->element;
        const Box a = boxOf(bar);
        EXPECT_GE(a.y0, strip.y) << i;
        EXPECT_LE(a.y1, strip.y + Panel().panelShape->size.y) << i;
        if (bar.label != nullptr && !bar.Items().empty()) {
          EXPECT_GE(bar.Items().front()->GetTopLeft().y, bar.label->GetTopLeft().y + bar.label->size.y) << i;
        }
        for (size_t j = i + 1; j < menus.size(); ++j) {
          const Box c = boxOf(*menus[j]->element);
          // Two boxes are apart when one ends before the other begins on either axis. Touching
          // edges pass: one box may end at x = 160 where the next one starts.
          EXPECT_TRUE(a.x1 <= c.x0 || c.x1 <= a.x0 || a.y1 <= c.y0 || c.y1 <= a.y0) << i << " and " << j;
        }
      }
    }
  }
}

TEST_F(NeuronPanelsTest, SynapseMenusShowTheFirstSynapseAndActOnAll) {
  roots.WriteData("synapses/t_speed.mc",
                  "var synapse = registersynapse(); initialize = func() { synapse.name = 'Speedy';"
                  " synapse.add_variants('speed', 'slow', 'fast'); synapse.set_default_option('speed', 'slow');"
                  " synapse.set_channel_pre('excite_pre'); synapse.set_channel_post('excite_post'); };");
  // The order in scripts.txt sets the index in the type menu: excite is 0 and t_speed is 1.
  roots.WriteData("synapses/scripts.txt", "excite.mc\nt_speed.mc\n");
  LoadSynapseTypes(true);
  Biobit* pre = Soma(T(0, 0, 0));
  // Two synapses of the same type, so that a change applied to the first alone would be noticed.
  for (HexTile* tile : {T(2, -2, 0), T(-2, 2, 0)}) pre->AddSynapse(Soma(tile), "t_speed");
  Show(pre);
  BiobitOptionSection& options = *Panel().optionSection;
  ASSERT_EQ(options.menus.size(), 3u);  // type, speed, strength
  EXPECT_EQ(options.menus[0]->element->tag, "synapse_type");
  EXPECT_EQ(options.menus[0]->element->GetSelectedIndex(), 1);
  ChoiceMenu& speed = *options.menus[1];
  EXPECT_EQ(speed.element->tag, "synapse_option");

  // Index 0 is 'slow', the script's default, so index 1 is a real change to 'fast'.
  ASSERT_TRUE(speed.element->SelectIndex(1));
  EXPECT_TRUE(options.PollMenus(*pre));
  for (const auto& s : pre->Synapses()) {
    auto* chosen = dynamic_cast<ChoiceVariant*>(FindChoiceByName(s->options, "speed").get());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetSelected(), "fast");
  }

  // The option change gets its ticks first, so that the next pick is made on the type menu that
  // now stands in the section.
  Tick(2);
  ASSERT_TRUE(options.menus[0]->element->SelectIndex(0));
  EXPECT_TRUE(options.PollMenus(*pre));
  for (const auto& s : pre->Synapses()) EXPECT_EQ(s->type, "excite");
}

TEST_F(NeuronPanelsTest, TheNeuriteMenuRetypesTheWholeNeuriteOfASimulatedAxon) {
  Biobit* soma = Soma(T(0, 0, 0));
  Biobit* first = Axon(soma, T(1, -1, 0));
  Biobit* second = Axon(first, T(2, -2, 0));
  Show(first);
  BiobitOptionSection& options = *Panel().optionSection;
  EXPECT_TRUE(options.menus.empty()) << "an axon that mirrors its first tile has no neurite menu";

  // Two steps turn the mirrored axon into a simulated one: the flag on the cell, then the axon
  // script on each tile, which this test applies by hand.
  soma->GetCell()->simulateAxons = true;
  for (Biobit* tile : {first, second}) tile->ApplyScriptByName(NeuriteScriptName(kAxon, true), nullptr);
  Show(soma);
  EXPECT_TRUE(options.menus.empty()) << "a soma has no neurite menu";
  Show(second);
  ASSERT_EQ(options.menus.size(), 1u);
  ChoiceMenu& type = *options.menus[0];
  EXPECT_EQ(type.element->tag, "neurite_type");
  EXPECT_EQ(type.element->GetSelectedIndex(), 0);
  // Index 0 is the axon and 1 the dendrite. Only the second tile is polled, yet the first must
  // turn as well, because the type holds for the whole neurite.
  ASSERT_TRUE(type.element->SelectIndex(1));
  EXPECT_TRUE(options.PollMenus(*second));
  for (Biobit* tile : {first, second}) EXPECT_EQ(tile->NeuriteType(), kDendrite);
}

// The shipped Inhibit type's hold option picks its receiving channel.
TEST_F(NeuronPanelsTest, TheInhibitHoldOptionRemakesEveryReceivingChannel) {
  Biobit* pre = Soma(T(0, 0, 0));
  std::vector<Biobit*> posts{Soma(T(2, -2, 0)), Soma(T(-2, 2, 0))};
  for (Biobit* post : posts) pre->AddSynapse(post, "inhibit");
  Show(pre);
  BiobitOptionSection& options = *Panel().optionSection;
  ASSERT_EQ(options.menus.size(), 3u);  // type, hold, strength
  ChoiceMenu& hold = *options.menus[1];
  EXPECT_EQ(hold.element->tag, "synapse_option");
  EXPECT_EQ(hold.choice->label, "hold");
  for (const auto& s : pre->Synapses()) EXPECT_EQ(s->postChannel->Name(), "GABA receptor");

  ASSERT_TRUE(hold.element->SelectIndex(1));
  logLines.clear();
  EXPECT_TRUE(options.PollMenus(*pre));
  EXPECT_EQ(logLines.front(), "Implementing change for : synapse_option");
  // Each receiving soma must end with the long channel in place of the receptor. Finding both
  // would mean that the old channel was left behind when the new one was made.
  for (Biobit* post : posts) {
    ASSERT_NE(ChannelNamed(post, "GABA long"), nullptr);
    EXPECT_EQ(ChannelNamed(post, "GABA receptor"), nullptr);
  }
  // A rebuilt strip shows the option as chosen.
  Tick(2);
  EXPECT_EQ(options.menus[1]->element->GetSelectedIndex(), 1);
}

TEST_F(NeuronPanelsTest, AScriptRerunWithAnUnknownHashChangesNothing) {
  Biobit* a = Soma(T(0, 0, 0), "pacemaker");
  Show(a);
  BiobitOptionSection& options = *Panel().optionSection;
  // The hash ties a biobit to the script it came from. With one that matches no loaded script
  // there is nothing to run again, so the channels stay as they are and the second log line is an
  // error.
  a->SetScriptHash(12345);
  const size_t channels = a->Channels().size();
  options.menus[0]->element->SelectIndex(1);
  logLines.clear();
  options.PollMenus(*a);
  EXPECT_EQ(a->Channels().size(), channels);
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[1].find("ERROR: "), std::string::npos);
}

TEST_F(NeuronPanelsTest, ChannelRowsHoldOneDotPerScriptAndFollowTheReversalPotentials) {
  Biobit* a = Soma(T(0, 0, 0));
  a->AddChannel(IonChannel::CreateByName(a, "na", ""));  // a second of the same script
  // The fractions show how the row header rounds: 55.4 reads +55 and -89.6 reads -90.
  a->GetCell()->reversal[0] = 55.4f;
  a->GetCell()->reversal[1] = -89.6f;
  Show(a);
  // Leak carries both ions, so it stands in both rows.
  EXPECT_EQ(DotNames(0), (std::vector<std::string>{"Leak", "Na"}));
  EXPECT_EQ(DotNames(1), (std::vector<std::string>{"Leak", "K"}));
  ChannelDot* na = Row(0).Dots()[1];
  // Both sodium channels come from one script, so a single dot holds them and its tooltip gives
  // one conductance figure for the pair.
  EXPECT_EQ(na->channels.size(), 2u);
  EXPECT_EQ(na->tag, HashTag(a->Channels()[1]->ScriptHash()));
  const std::vector<std::string> naTip = TooltipLines(Row(0), na);
  ASSERT_GE(naTip.size(), 5u);
  EXPECT_EQ(naTip[0], "Fast sodium channel");
  EXPECT_EQ(naTip[2], "Conductance Units: 240");
  EXPECT_EQ(naTip[3], "Open Speed: 0.5");
  EXPECT_EQ(naTip.back(), "( shift + click : edit )");
  const std::vector<std::string> leakTip = TooltipLines(Row(0), Row(0).Dots()[0]);
  // The leak's tooltip must leave out speeds altogether, unlike the sodium dot's, which has an
  // Open Speed line.
  for (const std::string& line : leakTip) EXPECT_EQ(line.find("Speed"), std::string::npos) << line;

  // The header is the last item of a row, so back() reaches it however many dots stand before it.
  const std::vector<std::string> naHeader = TooltipLines(Row(0), Row(0).Items().back());
  ASSERT_EQ(naHeader.size(), 3u);
  EXPECT_EQ(naHeader[0], "Sodium Ion Channels");
  EXPECT_TRUE(naHeader[1].ends_with("towards +55 mV")) << naHeader[1];
  EXPECT_TRUE(naHeader[2].starts_with("Current conductance: ")) << naHeader[2];
  EXPECT_TRUE(TooltipLines(Row(1), Row(1).Items().back())[1].ends_with("towards -90 mV"));

  // Rows hang at their reversal potentials on the graph.
  a->GetCell()->reversal[1] = -90;
  Tick();
  // The scale runs over 190 mV, from +75 at the top to -115 at the bottom, in 140 px. For -90 that
  // is 165 * 140 / 190 = 121.58, less 12.5 to centre the row on the line: 109.08.
  EXPECT_NEAR(Row(1).position.y, (75 + 90) * 140 / 190.0 - 12.5, 0.01);
  // Past the scale (the cell's concentrations can put them there) the rows
  // stay at its ends, inside the panel where their dots can be clicked.
  struct Hang {
    float na, k, naY, kY;
  };
  // 75 and -115 are the ends themselves and land on 0 and 140. 178 and -300 lie past them and are
  // held there, with either ion at either end.
  for (const Hang& h : std::vector<Hang>{{178, -178, 0, 140}, {75, -115, 0, 140}, {-300, 300, 140, 0}}) {
    a->GetCell()->reversal[0] = h.na;
    a->GetCell()->reversal[1] = h.k;
    Tick();
    EXPECT_NEAR(Row(0).position.y, h.naY - 12.5, 0.01) << h.na;
    EXPECT_NEAR(Row(1).position.y, h.kY - 12.5, 0.01) << h.k;
  }
  a->GetCell()->reversal[0] = 55;
  a->GetCell()->reversal[1] = -90;
  Tick();

  // Without brain editing only the share dot and the header stand.
  host.flags["edit_brain"] = false;
  // Marking the biobit changed brings the rebuild in which the cleared flag takes effect.
  a->MarkChanged();
  Tick(2);
  EXPECT_TRUE(Row(0).Dots().empty());
  EXPECT_EQ(Row(0).Items().size(), 2u);
}

// The names above the dots stand side by side without running into each
// other, a long one cut short ("Na" beside "Glutamate receptor").
TEST_F(NeuronPanelsTest, ChannelNamesAboveTheDotsNeverOverlap) {
  Biobit* a = Soma(T(0, 0, 0));
  a->AddChannel(IonChannel::CreateByName(a, "excite_post", ""));
  Show(a);
  Tick();
  const std::vector<ChannelDot*> dots = Row(0).Dots();
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[2]->channels.front()->Name(), "Glutamate receptor");
  for (size_t i = 0; i + 1 < dots.size(); ++i) {
    ZelGuiLabel& left = *dots[i]->nameLabel;
    ZelGuiLabel& right = *dots[i + 1]->nameLabel;
    SCOPED_TRACE(left.text + " | " + right.text);
    EXPECT_LE(left.GetTopLeft().x + left.size.x, right.GetTopLeft().x);
  }
  EXPECT_EQ(dots[1]->nameLabel->text, "Na");
  EXPECT_NE(dots[2]->nameLabel->text, "Glutamate receptor");
  // Only the label is cut: the tooltip still opens with the channel's full display name.
  EXPECT_EQ(TooltipLines(Row(0), dots[2]).front(), dots[2]->channels.front()->GetDisplayName());
}

// A name cut short ends on its word: "Graded sense" reads "Graded.", never
// "Graded .", wherever the space falls in the cut.
TEST_F(NeuronPanelsTest, ACutChannelNameEndsOnAWordNotOnASpace) {
  Biobit* a = Soma(T(0, 0, 0));
  // Each name is 12 characters long and has its space one place further on, from index 2 to index
  // 8, so the cut falls before, on and after the space in turn.
  const char* const names[] = {"Ab cdefghijk", "Abc defghijk", "Abcd efghijk", "Abcde fghijk",
                               "Abcdef ghijk", "Abcdefg hijk", "Abcdefgh ijk"};
  int hash = 9000;
  for (const char* name : names) {
    std::shared_ptr<IonChannel> channel = IonChannel::CreateByName(a, "sense_graded", "");
    channel->SetName(name);
    // Dots group channels by script hash. Without different hashes these seven, all made from one
    // script, would fall into a single dot with one label.
    channel->SetScriptHash(++hash);  // a dot of its own
    a->AddChannel(channel);
  }
  Show(a);
  Tick();
  int cut = 0;
  for (ChannelDot* dot : Row(0).Dots()) {
    const std::string& label = dot->nameLabel->text;
    SCOPED_TRACE(label);
    // A label that ends without a dot stands whole, as Na does, and has no cut to check.
    if (label.back() != '.') continue;
    ++cut;
    EXPECT_NE(label[label.size() - 2], ' ');
  }
  // Without this count the test would pass even if no name had been cut.
  EXPECT_EQ(cut, 7);
}

TEST_F(NeuronPanelsTest, DotClicksSwitchChannelsAndShiftClickOpensTheChannelPanel) {
  Biobit* a = Soma(T(0, 0, 0));
  Show(a);
  ChannelDot* leak = Row(1).Dots()[0];
  leak->channels.front()->SetEnabled(false);
  a->AddChannel(IonChannel::CreateByName(a, "leak", ""));
  a->MarkChanged();
  Tick(2);
  // The row was rebuilt, so the leak dot, now holding both channels, is fetched again.
  leak = Row(1).Dots()[0];
  ASSERT_EQ(leak->channels.size(), 2u);
  // One leak channel is off and the other on. The click flips each by itself, giving on and off,
  // rather than setting both to the same state.
  ClickAt(CentreOf(*leak));
  EXPECT_TRUE(leak->channels[0]->IsEnabled());
  EXPECT_FALSE(leak->channels[1]->IsEnabled());

  ChannelPropertyPanel& panel = *Panel().channelPanel;
  ChannelDot* k = Row(1).Dots()[1];
  ClickAt(CentreOf(*k), true);
  EXPECT_TRUE(panel.IsShown());
  EXPECT_EQ(panel.channel, k->channels.front());
  // Alpha 1 marks the dot whose channel the panel shows. The next shift-click has to clear this
  // mark as it sets the one on the leak dot, so that one dot at a time is marked.
  EXPECT_EQ(k->colour.alpha, 1);
  ClickAt(CentreOf(*Row(1).Dots()[0]), true);
  EXPECT_EQ(k->colour.alpha, 0);
  EXPECT_EQ(Row(1).Dots()[0]->colour.alpha, 1);
}

TEST_F(NeuronPanelsTest, ADotClickOnANeuriteSwitchesItsScriptAlongTheNeurite) {
  Biobit* soma = Soma(T(0, 0, 0));
  Biobit* first = Axon(soma, T(1, -1, 0));
  Biobit* second = Axon(first, T(2, -2, 0));
  soma->GetCell()->simulateAxons = true;
  for (Biobit* tile : {first, second}) tile->ApplyScriptByName(NeuriteScriptName(kAxon, true), nullptr);
  Show(first);
  ASSERT_FALSE(Row(0).Dots().empty());
  ChannelDot* dot = Row(0).Dots().back();
  // The tag is copied before the click, so the checks below do not depend on the dot still being
  // there.
  const std::string tag = dot->tag;
  ClickAt(CentreOf(*dot));
  // Only the first tile was shown and clicked, yet both must switch. Each tile has channels of its
  // own, so they are matched by script hash and not by pointer.
  for (Biobit* tile : {first, second}) {
    for (const auto& c : tile->Channels()) {
      if (HashTag(c->ScriptHash()) == tag) {
        EXPECT_FALSE(c->IsEnabled());
      }
    }
  }
}

TEST_F(NeuronPanelsTest, DotSquaresTimerPieAndSpeedTexts) {
  struct Case {
    float value, max, side;
  };
  // 60 of 60 gives a side of 11.5 and 30 of 60 half of that, 5.75. The side stops at 23 for large
  // values; a tiny value still gives 2 px to see, but 0 gives nothing.
  for (const Case& c : std::vector<Case>{
           {60, 60, 11.5f}, {240, 240, 23}, {0.05f, 0.05f, 2}, {0, 0, 0}, {30, 60, 5.75f}, {600, 300, 23}}) {
    ZelGuiShape square;
    ChannelDot::SizeDot(square, c.value, c.max, 1);
    EXPECT_FLOAT_EQ(square.size.x, c.side) << c.value << " of " << c.max;
  }
  // Small speeds are written with three decimals, so 0.05 reads 0.050, while 0.5 gets one.
  EXPECT_EQ(SpeedText(0.1f), "0.100");
  EXPECT_EQ(SpeedText(0.05f), "0.050");
  EXPECT_EQ(SpeedText(0.5f), "0.5");

  Biobit* a = Soma(T(0, 0, 0));
  auto channel = ChannelNamed(a, "Na");
  ChannelDot dot;
  dot.Setup(0);
  dot.AddChannel(channel);
  struct Timing {
    std::string name;
    int duration, remaining;
    bool pie;
  };
  // A timer halfway through, with 50 of 100 left, shows its pie. None appears with 95 of 100 left,
  // for a name that starts with an underscore, or for a duration as short as 19.
  for (const Timing& t : std::vector<Timing>{{"refractory", 100, 50, true},
                                             {"refractory", 100, 95, false},
                                             {"_hidden", 100, 50, false},
                                             {"refractory", 19, 5, false}}) {
    channel->Timers().back()->name = t.name;
    channel->Timers().back()->duration = t.duration;
    channel->Timers().back()->remaining = t.remaining;
    dot.Update(canvas);
    EXPECT_EQ(dot.timerPie->IsShown(), t.pie) << t.name << " " << t.remaining;
  }
}

TEST_F(NeuronPanelsTest, ChannelPanelFieldsFollowTheModelAndTypedValuesGoIn) {
  Biobit* a = Soma(T(0, 0, 0));
  Show(a);
  ChannelPropertyPanel& panel = *Panel().channelPanel;
  auto k = ChannelNamed(a, "K");
  // The flag picks the direction: true sets the opening speed, false the closing one. The field
  // shows percent, so 0.25 reads 25.
  k->SetSpeed(0.25f, true);
  panel.ShowChannel(k);
  Open(panel);
  EXPECT_EQ(panel.ionLabel->text, "Potassium (K)");
  EXPECT_EQ(panel.conductanceField->valueText, "36");
  EXPECT_EQ(panel.openSpeedField->valueText, "25");

  // What was typed shows again once the field lets go, whatever the float
  // quotient behind it.
  for (const char* units : {"500", "999", "1", "87", "250"}) {
    Type(*panel.conductanceField, units);
    Tick();
    EXPECT_EQ(panel.conductanceField->valueText, units);
  }
  Type(*panel.conductanceField, "50");
  // The field counts conductance in thousandths: a typed 50 is stored as 0.05.
  EXPECT_FLOAT_EQ(k->RawConductance(1), 0.05f);
  Type(*panel.openSpeedField, "100");
  EXPECT_FLOAT_EQ(k->OpeningSpeed(), 1.0f);
  Type(*panel.closeSpeedField, "0");
  // A typed 0 does not go in as 0 but is raised to 0.01, one percent.
  EXPECT_FLOAT_EQ(k->ClosingSpeed(), 0.01f);

  // A field being typed in keeps its text; the others follow the model.
  panel.conductanceField->BeginEdit();
  k->SetConductance(1, 70.0f);
  k->SetSpeed(0.5f, false);
  Tick();
  EXPECT_EQ(panel.conductanceField->valueText, "50");
  EXPECT_EQ(panel.closeSpeedField->valueText, "50");
  panel.conductanceField->EndEdit();
}

TEST_F(NeuronPanelsTest, RuleRowsReadAsSentences) {
  Biobit* a = Soma(T(0, 0, 0));
  auto na = ChannelNamed(a, "Na");
  ASSERT_GE(na->Rules().size(), 2u);
  ASSERT_GE(na->Rules().size(), 4u);
  // The sentences come from static functions that take the rule alone, so they can be checked
  // without opening the channel panel.
  EXPECT_EQ(Rule::ConditionText(*na->Rules()[0]), "If VOLTAGE ABOVE -55mV,");
  EXPECT_EQ(Rule::ActionText(*na->Rules()[0]), "OPEN.");
  EXPECT_EQ(Rule::ActionText(*na->Rules()[1]), "CLOSE and LOCK and RESET TIMER 'refractory'.");
  EXPECT_EQ(Rule::ConditionText(*na->Rules()[3]), "If TIMER 'refractory' (45) TICKED,");

  IonChannel bare;
  bare.Init(a);
  // The chance is held as a fraction and read out as percent, so 0.05 gives 5%. Clearing expected
  // turns the condition into its negation.
  auto chance = TriggerRandom::Create(&bare, nullptr, 0.05f);
  EXPECT_EQ(Rule::ConditionText(*chance), "If RANDOM 5%,");
  chance->expected = false;
  EXPECT_EQ(Rule::ConditionText(*chance), "If NOT RANDOM 5%,");
  // A timer index the channel does not have shows '?'.
  chance->SetActionArgs(2, 3);
  // The 3 of the first call is the timer index, which has no name to show on this bare channel.
  // The second call adds another action, and the text joins the two with "and".
  chance->SetActionArgs(3, 2);
  EXPECT_EQ(Rule::ActionText(*chance), "RESET TIMER '?' and RELEASE TRANSMITTER '2'.");

  // The body grows with the rules.
  ChannelPropertyPanel& panel = *window->DetailPanel()->channelPanel;
  panel.ShowChannel(ChannelNamed(a, "Leak"));
  // The same body is resized for the next channel, so its height is copied before sodium is shown.
  const float plain = panel.body->size.y;
  panel.ShowChannel(na);
  EXPECT_EQ(panel.ruleRows.size(), na->Rules().size());
  EXPECT_GT(panel.body->size.y, plain);
}

TEST_F(NeuronPanelsTest, CellPanelEditsConcentrationsAndCapacitance) {
  Biobit* a = Soma(T(0, 0, 0));
  a->membrane.capacitance = 0.5f;
  Show(a);
  CellPropertyPanel& panel = *Panel().cellPanel;
  Open(panel);
  // The field shows whole numbers, so 0.5 reads 1. The later check that the model still holds 0.5
  // makes sure that committing another field does not write this rounded text back.
  EXPECT_EQ(panel.capacitanceField->valueText, "1");
  const float before = a->GetCell()->reversal[0];

  // The grid is not drawn; its labels stand centred in their own cells.
  ZelGuiTable& table = *panel.table;
  EXPECT_EQ(table.colour.alpha, 0);
  // A cell's centre lies half a cell in from its corner: column 2, row 0 is centred 2.5 cell
  // widths across and 0.5 cell heights down. The width check shows that the label is centred and
  // not merely stretched to fill the cell.
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {0, 2}, {3, 1}}) {
    ZelGuiElement* cell = table.GetCell(column, row);
    ASSERT_NE(cell, nullptr);
    const Vector2 centre = CentreOf(*cell);
    const Vector2 corner = table.GetTopLeft();
    EXPECT_NEAR(centre.x, corner.x + (column + 0.5f) * table.cellSize.x, 0.01) << column << "," << row;
    EXPECT_NEAR(centre.y, corner.y + (row + 0.5f) * table.cellSize.y, 0.01) << column << "," << row;
    EXPECT_LT(cell->size.x, table.cellSize.x) << column << "," << row;
  }

  logLines.clear();
  // The first index picks the side, 0 outside and 1 inside, and the second the ion. Outside
  // concentrations are kept by the brain, inside ones by the cell.
  Type(*panel.concentrationFields[0][0], "20");
  EXPECT_FLOAT_EQ(brain.outsideIons.Get(0), 20.0f);
  // One commit must cause exactly one recalculation, so the log lines are counted rather than just
  // searched for.
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "recalculating voltages..."), 1);
  // A reversal potential follows the logarithm of outside over inside, so less sodium outside
  // lowers it.
  EXPECT_LT(a->GetCell()->reversal[0], before);
  EXPECT_EQ(panel.reversalLabels[0]->text, IntegerText(a->GetCell()->reversal[0]) + " mV");

  Type(*panel.concentrationFields[1][1], "0");
  // A typed 0 is raised to 1, which keeps the ratio under the logarithm finite. Setting the
  // concentration directly, as the last part of the test does, skips this limit.
  EXPECT_FLOAT_EQ(a->GetCell()->inside.Get(1), 1.0f);
  EXPECT_FLOAT_EQ(a->membrane.capacitance, 0.5f);

  logLines.clear();
  Type(*panel.capacitanceField, "10");
  EXPECT_FLOAT_EQ(a->membrane.capacitance, 10.0f);
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "re-setting up solver"), 1);

  // A concentration of 0 from a document makes an infinite potential: shown as "-".
  a->GetCell()->inside.Set(0, 0);
  a->GetCell()->UpdateReversalPotentials();
  Tick();
  EXPECT_EQ(panel.reversalLabels[0]->text, "- mV");
}

TEST_F(NeuronPanelsTest, GraphLinesBandHoverAndWheel) {
  Biobit* a = Soma(T(0, 0, 0));
  Show(a);
  BiobitMvGraph& graph = *Panel().mvGraph;
  // The shares become line widths: 0.3 gives 3, while 0.05, which would be 0.5 on that scale, is
  // held at 1.
  graph.shares = {0.3f, 0.05f};
  // With a single history entry Sample adds a single sample to each series, so last() reads the
  // one just taken.
  BiobitTestAccess::SetVoltageHistory(*a, std::vector<float>(1, -70));
  brain.optogeneticsLight = 1;
  graph.Sample(*a);
  auto last = [](GraphDataSweep& s) {
    return s.samples[static_cast<size_t>((s.cursor + s.capacity - 1) % s.capacity)];
  };
  EXPECT_FLOAT_EQ(last(graph.reversalSeries[0]).x, 3);
  EXPECT_FLOAT_EQ(last(graph.reversalSeries[1]).x, 1);
  // An active band carries the graph's full height in x, so it fills the graph from top to bottom.
  EXPECT_FLOAT_EQ(last(graph.stimGraph->series).x, graph.voltageGraph->size.y);
  EXPECT_FLOAT_EQ(last(graph.stimGraph->series).z, 0);
  // The band: blue (0) for excitation or light 1, amber (2) for inhibition
  // or light 2, blue when both hold, a gap (-1) otherwise.
  struct Band {
    int stimulation, light;
    float flag;
  };
  for (const Band& b : std::vector<Band>{{0, 2, 2}, {0, 0, -1}, {5, 0, 0}, {-5, 0, 2}, {-5, 1, 0}, {5, 2, 0}}) {
    a->stimulation = b.stimulation;
    brain.optogeneticsLight = b.light;
    graph.Sample(*a);
    EXPECT_FLOAT_EQ(last(graph.stimGraph->series).z, b.flag) << b.stimulation << " " << b.light;
  }
  a->stimulation = 0;
  brain.optogeneticsLight = 0;

  // The graph never gets narrower than 100 px, so the hover index stays defined.
  graph.SetWidth(0);
  EXPECT_EQ(graph.voltageGraph->size.x, BiobitMvGraph::kMinWidth);
  graph.SetWidth(400);
  const float left = graph.voltageGraph->GetTopLeft().x;
  EXPECT_EQ(graph.HoveredIndex(left), 0);
  // At 400 px wide the graph covers 800 samples, two to a pixel, so 200 px in is sample 400.
  EXPECT_EQ(graph.HoveredIndex(left + 200), 400);

  // Hovering the left edge shows the oldest sample's voltage.
  Tick();
  auto trace = window->TraceOf(a->Id());
  // A voltage planted in the first sample can be told from the simulated ones when the readout
  // shows it.
  trace->samples[0].y = 33;
  const Vector2 top = graph.voltageGraph->GetTopLeft();
  MoveMouse(top.x + 0.5f, top.y + 20);
  Tick(2);
  EXPECT_EQ(graph.readoutLabel->text, "33");
  // The hovered sample is marked in the trace itself, through its z.
  EXPECT_EQ(trace->samples[0].z, 1);

  // Each notch narrows the window by 50, so three take 800 to 650 and the next twenty stop at 100.
  // The reversal and stimulation series must follow, or they would no longer line up with the
  // voltage.
  for (int i = 0; i < 3; ++i) {
    GameInput().WheelMoved(1);
    Tick();
  }
  EXPECT_EQ(window->GetTraceWindow(), 650);
  EXPECT_EQ(graph.reversalSeries[0].window, 650);
  for (int i = 0; i < 20; ++i) {
    GameInput().WheelMoved(1);
    Tick();
  }
  EXPECT_EQ(graph.reversalSeries[1].window, 100);
  EXPECT_EQ(graph.stimGraph->series.window, 100);
}

TEST_F(NeuronPanelsTest, CapacitanceAndIntegerTexts) {
  struct Case {
    float value;
    const char* text;
  };
  // Below 10 one decimal is kept, with 2.25 rounded up to 2.3. 9.96 rounds to 10.0, of which the
  // first three characters are shown, "10.". From 10 on there is no fraction, and a value that is
  // not finite reads "-".
  for (const Case& c : std::vector<Case>{{0.5f, "0.5"},
                                         {2.25f, "2.3"},
                                         {9.96f, "10."},
                                         {12.4f, "12"},
                                         {150, "150"},
                                         {std::numeric_limits<float>::infinity(), "-"},
                                         {std::numeric_limits<float>::quiet_NaN(), "-"}}) {
    EXPECT_EQ(BiobitMvGraph::CapacitanceText(c.value), c.text) << c.value;
  }
  // The fraction is dropped towards zero, unlike in the row headers, where -89.6 reads -90. A
  // number beyond the int range is held at the largest int.
  EXPECT_EQ(IntegerText(-89.6), "-89");
  EXPECT_EQ(IntegerText(std::numeric_limits<double>::infinity()), "-");
  EXPECT_EQ(IntegerText(1e30), "2147483647");
}

}  // namespace
}  // namespace braintest
