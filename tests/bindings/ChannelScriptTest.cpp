// Channel scripts: the rules their calls build, their properties and loading.
#include "BindingsTestKit.h"
#include "bindings/ChannelScriptReplay.h"
#include "bindings/IonChannelScriptInterface.h"
#include "brain/channels/IonTrigger.h"
#include "brain/channels/Transmitters.h"
#include "script/memory/VMMemory.h"

namespace {

using ChannelScripts = BindingsTest;

// A rule as text: each condition's type (with ! when negated), then the
// actions of its last condition.
std::string Rule(const IonTrigger& rule) {
  // Each part ends with a space, the last one too, and expected texts must include it. A voltage
  // condition, a negated lock condition and the actions open and lock give "Voltage !Locked a1:0
  // a4:0 ".
  std::string text;
  auto condition = [&text](const IonTrigger& c) { text += (c.expected ? "" : "!") + c.typeName + " "; };
  condition(rule);
  for (const auto& c : rule.andConditions) condition(*c);
  const IonTrigger* holder = rule.ActionHolder();
  // actions and actionArgs run in parallel: the argument at an index belongs to the action at the
  // same index. Action 3 with argument 3 is written "a3:3".
  for (size_t i = 0; i < holder->actions.size(); ++i)
    text += "a" + std::to_string(holder->actions[i]) + ":" + std::to_string(holder->actionArgs[i]) + " ";
  return text;
}

// Keeps the channel's order of rules, so a comparison also catches rules that were split, joined
// or swapped.
std::vector<std::string> Rules(const IonChannel& channel) {
  std::vector<std::string> rules;
  for (const auto& r : channel.Rules()) rules.push_back(Rule(*r));
  return rules;
}

// Everything a channel script sets, as text.
std::string Made(const IonChannel& c) {
  // Separators keep neighbouring fields apart, so a change in one cannot be hidden by the next.
  // std::to_string writes floats with six decimals, so smaller differences do not show. A new
  // setting that scripts can change has to be added here to be compared.
  std::string text = c.Name() + "|" + c.LongName() + "|" + c.Description() + "|" + c.Option() + "|" +
                     std::to_string(c.ScriptHash()) + "|" + std::to_string(c.RawConductance(0)) + "," +
                     std::to_string(c.RawConductance(1)) + "|" + std::to_string(c.OpeningSpeed()) + "," +
                     std::to_string(c.ClosingSpeed()) + "|" + std::to_string(c.ModulationGain()) + "|" +
                     std::to_string(c.IsOpen()) + std::to_string(c.OpenLevel()) + std::to_string(c.IsLocked()) +
                     std::to_string(c.IsSensory()) + "|";
  // Rule gives the condition types and actions, and Describe adds the text of each condition, both
  // for the first one and for those joined to it.
  for (const auto& r : c.Rules()) {
    text += Rule(*r) + "/" + r->Describe() + ";";
    for (const auto& a : r->andConditions) text += a->Describe() + ";";
  }
  // Timers are part of the result because timer conditions and reset actions refer to them by
  // index.
  c.Timers().ForEach([&text](const Timer& t) { text += t.name + ":" + std::to_string(t.duration) + ";"; });
  return text;
}

TEST_F(ChannelScripts, CallsBuildRules) {
  struct Case {
    const char* script;
    std::vector<std::string> rules;
  };
  // Conditions in a row join one rule, and the first condition after an effect starts a new one.
  // In the first case if_timer follows lock, so it opens the second rule. A not() applies to the
  // next condition alone, and two in a row do not cancel out: the fourth case gives "!Open Open".
  // In the last case reset_timer('u') has argument 1, because 't' already took timer index 0.
  const Case cases[] = {
      {"channel.if_voltage_above(-55); channel.not(); channel.if_locked(); channel.open(); channel.lock();"
       " channel.if_timer('refractory', 20); channel.unlock();",
       {"Voltage !Locked a1:0 a4:0 ", "Timer a5:0 "}},
      {"channel.if_open(); channel.if_closed(); channel.close(); channel.if_voltage_below(0); channel.open();",
       {"Open Open a0:0 ", "Voltage a1:0 "}},
      {"channel.not(); channel.if_open(); channel.close();", {"!Open a0:0 "}},
      {"channel.not(); channel.not(); channel.if_open(); channel.if_open(); channel.close();", {"!Open Open a0:0 "}},
      {"channel.if_transmitter(gaba); channel.release_transmitter(serotonin); channel.if_keyboard('A');"
       " channel.if_random(0.1); channel.if_unlocked(); channel.if_timer_justdinged('t', 5); channel.reset_timer('u');",
       {"Transmitter a3:3 ", "Keyboard Random Locked Timer a2:1 "}},
  };
  for (const Case& c : cases) {
    auto channel = Channel("t_rules", c.script);
    EXPECT_EQ(Rules(*channel), c.rules) << c.script;
    // The cases share the name t_rules, so the loaded scripts are dropped here. Otherwise a later
    // case could be given the script of an earlier one.
    InstallScriptBindings().ClearIonChannelScripts();
  }
}

TEST_F(ChannelScripts, ConditionsAndSettingsKeepTheirParameters) {
  // The four if_ calls have no effect between them, so they form a single rule. The last argument
  // of Channel, "fast", is the option that the script reads and extends.
  auto c = Channel("t_params",
                   "channel.set_conductance(ion_k, 36); channel.set_conductance_opened(ion_na, 120);"
                   " channel.set_conductance_closed(5); channel.set_opening_speed(2); channel.set_closing_speed(-1);"
                   " channel.set_modulation(0.25); channel.if_random(0.1); channel.if_random(-60, -40);"
                   " channel.if_voltage_below(-65.5); channel.if_keyboard('Space'); channel.start_closed();"
                   " channel.sensory = 1; channel.name = 'N'; channel.longname = 'Long'; channel.desc = 'D';"
                   " channel.option = channel.option + '!'; var q = channel.foo;",
                   nullptr, "fast");
  // Conductances are kept per ion, index 0 for ion_na and 1 for ion_k, at a thousandth of the
  // script's number: 36 becomes 0.036 and 120 becomes 0.12.
  EXPECT_FLOAT_EQ(c->RawConductance(1), 0.036f);
  EXPECT_FLOAT_EQ(c->RawConductance(0), 0.12f);
  // Speeds are held between 0 and 1, so the 2 given for opening ends at 1 and the -1 given for
  // closing ends at 0.
  EXPECT_EQ(c->OpeningSpeed(), 1.0f);
  EXPECT_EQ(c->ClosingSpeed(), 0.0f);
  EXPECT_EQ(c->ModulationGain(), 0.25f);
  // The first condition is the rule itself. The other three are its andConditions, at indexes 0 to
  // 2 in the order of the calls.
  ASSERT_EQ(c->Rules().size(), 1u);
  auto* fixed = dynamic_cast<TriggerRandom*>(c->Rules()[0].get());
  ASSERT_NE(fixed, nullptr);
  // One number makes a fixed chance. Two numbers make a range instead, and the chance then stays
  // 0, as checked for the second condition.
  EXPECT_FLOAT_EQ(fixed->chance, 0.1f);
  EXPECT_FALSE(fixed->hasRange);
  auto* ranged = dynamic_cast<TriggerRandom*>(c->Rules()[0]->andConditions[0].get());
  ASSERT_NE(ranged, nullptr);
  EXPECT_TRUE(ranged->hasRange);
  EXPECT_EQ(ranged->range.x, -60.0f);
  EXPECT_EQ(ranged->range.y, -40.0f);
  EXPECT_EQ(ranged->chance, 0.0f);
  auto* below = dynamic_cast<TriggerVoltage*>(c->Rules()[0]->andConditions[1].get());
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->threshold, -65.5f);
  // Both voltage conditions share one type, and this flag tells them apart.
  EXPECT_FALSE(below->above);
  // The key name is stored in lower case, whatever case the script used.
  EXPECT_EQ(dynamic_cast<TriggerKeyboard*>(c->Rules()[0]->andConditions[2].get())->key, "space");
  EXPECT_FALSE(c->IsOpen());
  EXPECT_EQ(c->OpenLevel(), 0.0f);  // made closed, it does not conduct at first
  EXPECT_TRUE(c->IsSensory());
  EXPECT_EQ(c->Name(), "N");
  // With both names set, the long one is displayed.
  EXPECT_EQ(c->GetDisplayName(), "Long");
  EXPECT_EQ(c->Description(), "D");
  // The script can read its option and write it back: "fast" plus "!" gives "fast!".
  EXPECT_EQ(c->Option(), "fast!");
  EXPECT_TRUE(Logged("===== ERROR: No context for getting 'foo' found in internal ion channel object"));
}

TEST_F(ChannelScripts, TimersAndEffectsWithoutATrigger) {
  // reset_timer names 't' first and so creates it at index 0 without a length. The later if_timer
  // finds that timer and gives it 50, while 'fresh' takes index 1.
  auto timers = Channel("t_timers",
                        "channel.if_open(); channel.reset_timer('t'); channel.if_timer('t', 50);"
                        " channel.if_timer('fresh'); channel.close();");
  ASSERT_EQ(timers->Timers().size(), 2u);
  EXPECT_EQ(timers->Timers()[0]->name, "t");
  EXPECT_EQ(timers->Timers()[0]->duration, 50);
  EXPECT_EQ(timers->Timers()[1]->duration, 0);  // named alone, a new timer lasts 0
  // Rule 0 is the if_open with its reset. The if_timer after that effect starts rule 1, which
  // points back to the timer the reset created.
  EXPECT_EQ(dynamic_cast<TriggerTimer*>(timers->Rules()[1].get())->timerIndex, 0);

  // None of these effects has a condition to attach to. They are reported and dropped, and the
  // refused reset_timer does not leave a timer behind either.
  auto early = Channel("t_early", "channel.open(); channel.release_transmitter(glutamate); channel.reset_timer('x');");
  EXPECT_TRUE(early->Rules().empty());
  EXPECT_TRUE(early->Timers().empty());
  EXPECT_TRUE(Logged("Must make a trigger before you can add ion channel effects!"));
  EXPECT_TRUE(Logged("ERROR: Must make a trigger before you can add ion channel effects!"));

  // An ion outside the known ones and an unknown method are both reported in the log, and the
  // channel is still made.
  auto invalid = Channel("t_invalid", "channel.set_conductance(2, 1); channel.frobnicate();");
  EXPECT_TRUE(Logged("given invalid ion (2) or conductance (1.0) for channel"));
  EXPECT_TRUE(Logged("===== ERROR: No context for calling 'frobnicate' found in internal object"));
}

TEST_F(ChannelScripts, NamesAndTextsShareScripts) {
  // The script names the channel after its option, so the name shows which option reached a
  // channel even when the script is shared.
  File("channels/t_share.mc", "channel.name = channel.option;");
  // Upper case letters and the .mc ending make no difference to the lookup, so these three names
  // lead to one script.
  auto a = IonChannel::CreateByName(nullptr, "T_Share", "x");
  auto b = IonChannel::CreateByName(nullptr, "t_share.mc", "y");
  auto c = IonChannel::CreateByName(nullptr, "T_SHARE", "z");
  EXPECT_EQ(a->ScriptHash(), b->ScriptHash());
  EXPECT_EQ(b->ScriptHash(), c->ScriptHash());
  EXPECT_EQ(c->Name(), "z");
  // Comments, tabs, carriage returns and double quotes do not change a text's script.
  auto d = Channel("t_share_variant", "channel.name\t = \"x\"; // note\r\n");
  // The two files have different names and the hash is still equal, so it depends on the text
  // after it has been tidied, not on the file.
  auto e = Channel("t_share_plain", "channel.name = 'x'; ");
  EXPECT_EQ(d->ScriptHash(), e->ScriptHash());
  // By hash: the cached script, or a report and the defaults.
  auto f = IonChannel::CreateByHash(nullptr, a->ScriptHash(), "w");
  EXPECT_EQ(f->Name(), "w");
  auto g = IonChannel::CreateByHash(nullptr, 42, "o");
  EXPECT_TRUE(Logged("ERROR: null script, could not find with hash '42' and option 'o'"));
  // "Channel" is the name a channel has before a script sets one, so here no script ran.
  EXPECT_EQ(g->Name(), "Channel");
  // A pending not() negates the first condition of the script's next application.
  auto h = Channel("t_pending",
                   "if (channel.option == 'neg') { channel.not(); } else { channel.if_open(); channel.close(); }",
                   nullptr, "neg");
  // The empty option takes the else branch. Its if_open() is the first condition since the 'neg'
  // run called not(), so it is the one negated.
  auto i = IonChannel::CreateByName(nullptr, "t_pending", "");
  ASSERT_EQ(i->Rules().size(), 1u);
  EXPECT_FALSE(i->Rules()[0]->expected);
}

// Only a text whose runs must all make the same calls may be replayed.
TEST(ChannelScriptReplay, FixedTextsAreTheOnesWithoutChoices) {
  // Literal numbers, a minus sign before a number, quoted texts and built-in names such as ion_na
  // or gaba may be arguments, and unknown methods on channel are accepted too. Variables,
  // arithmetic, reads of the option, branches, loops and calls on anything but channel make a text
  // unfixed, as does a missing final semicolon. Assigning to ion_na does so as well, since later
  // calls would see the new value.
  const struct {
    const char* script;
    bool fixed;
  } cases[] = {
      {"channel.name = 'a'; channel.set_conductance(ion_na, -4.5); channel.if_transmitter(gaba); channel.open();;",
       true},
      {"channel.sensory = 1; channel.if_timer(\"t\", 20); channel.close(); channel.frobnicate(1, 'x', ion_k);", true},
      {"", true},
      {"var x = 1; channel.set_conductance(ion_na, x);", false},
      {"if (channel.option == 'a') { channel.open(); }", false},
      {"channel.name = channel.option;", false},
      {"channel.set_conductance(ion_na, 2 + 3);", false},
      {"channel.set_conductance(ion_na, -ion_k);", false},
      {"ion_na = 1; channel.set_conductance(ion_na, 1);", false},
      {"print('x'); channel.open();", false},
      {"channel.open()", false},
      {"channel.open().close();", false},
      {"channel.x.open();", false},
      {"other.open();", false},
      {"channel.if_keyboard(key);", false},
      {"while (1) { channel.open(); }", false},
  };
  for (const auto& c : cases) {
    // ProgramText turns the bare statements into the full program text, the form IsFixedText
    // expects. The check after the loop passes raw text and is refused.
    EXPECT_EQ(ChannelScriptReplay::IsFixedText(IonChannelScriptInterface::ProgramText(c.script)), c.fixed) << c.script;
  }
  EXPECT_FALSE(ChannelScriptReplay::IsFixedText("channel.open();"));  // without the register line
}

// A script's later channels (replayed when its text is fixed) are its first
// channel again, with the same lines printed, the same pending not carried
// over and the same statements counted.
TEST_F(ChannelScripts, LaterChannelsOfAScriptAreItsFirst) {
  // Mixes accepted calls with ones that are reported, such as ion 7 and an open() before there is
  // a condition, so the repeated log lines can be compared as well.
  File("channels/t_again_bad.mc",
       "channel.name = 'Bad'; channel.set_conductance(7, 1); channel.open(); channel.if_timer('t', 1);"
       " channel.reset_timer('u'); channel.release_transmitter(9); channel.set_modulation(0.5);");
  // The variable keeps this text from being fixed, so the list below covers both kinds of script.
  File("channels/t_again_var.mc", "var n = channel.option; channel.name = n; channel.if_voltage_above(-10);");
  // Pairs of script name and option. The check after the loops looks up t_again_bad by its index
  // 4, so new entries belong at the end.
  const std::vector<std::pair<const char*, const char*>> makes = {
      {"leak", ""},         {"na", ""},         {"k", "x"},      {"sense_graded", "3"},
      {"t_again_bad", ""},  {"keyboard", "a"},  {"sensory", ""}, {"pacemaker", "30,inhibit"},
      {"t_again_var", "v"}, {"excite_post", ""}};
  // The process's first script run also pays a one-time set-up; run one first
  // so every round counts a channel's own statements alone.
  IonChannel::CreateByName(nullptr, "t_again_var", "w");
  std::vector<std::string> first;
  // Round 0 records the results, and rounds 1 and 2 must match them entry by entry.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < makes.size(); ++i) {
      logs.clear();
      // Read right before the channel is made, so the difference afterwards is the number of
      // statements charged for this channel alone.
      const int64_t budget = vmMemory.run.remainingBudget;
      auto made = IonChannel::CreateByName(nullptr, makes[i].first, makes[i].second);
      std::string text = Made(*made) + "|" + std::to_string(budget - vmMemory.run.remainingBudget);
      for (const std::string& line : logs) {
        // rfind with position 0 tests whether the line starts with this text. Such lines are left
        // out because they would make round 0 differ from the later ones.
        if (line.rfind("loading txt", 0) != 0) text += "|" + line;  // the file's first read only
      }
      if (round == 0) {
        first.push_back(text);
      } else {
        EXPECT_EQ(text, first[i]) << makes[i].first << " in round " << round;
      }
    }
  }
  // Makes sure the reports were captured at all. Without this, rounds with no log lines would also
  // compare as equal.
  EXPECT_NE(first[4].find("given invalid ion (7)"), std::string::npos);
  // A not left pending by one channel negates the next one's first condition.
  File("channels/t_again_neg.mc", "channel.if_open(); channel.close(); channel.not();");
  std::vector<std::vector<std::string>> negated;
  for (int i = 0; i < 3; ++i) negated.push_back(Rules(*IonChannel::CreateByName(nullptr, "t_again_neg", "")));
  // The first channel has no not() before it. The second is negated by the one the first left
  // behind, and the third by the one the second left. The result stays negated and does not
  // alternate, because each run leaves a new not() pending.
  EXPECT_EQ(negated, (std::vector<std::vector<std::string>>{{"Open a0:0 "}, {"!Open a0:0 "}, {"!Open a0:0 "}}));
}

TEST_F(ChannelScripts, ShippedChannelsLoadCleanly) {
  for (const char* name : {"leak", "na", "k", "sensory", "excite_pre", "excite_post", "inhibit_pre", "inhibit_post",
                           "inhibit_post_long", "modulate_pre", "modulate_post"}) {
    auto c = IonChannel::CreateByName(nullptr, name, "");
    // A hash of 0 or the default name would mean that the script was not found or did not set a
    // name.
    EXPECT_NE(c->ScriptHash(), 0) << name;
    EXPECT_NE(c->Name(), "Channel") << name;
  }
  // Counted over all the channels made above, so a single error line from one script fails the
  // test.
  EXPECT_EQ(ErrorLines(), 0);
  EXPECT_TRUE(printed.empty());
}

}  // namespace
