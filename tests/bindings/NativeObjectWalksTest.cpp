// What a creature document's scripts make the cell, channel and light
// objects do and keep: walks over what an object holds are paid for, what
// the game keeps for the creature is capped and counted, and a cap is said
// once a creature.
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "BindingsTestKit.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptText.h"
#include "brain/BiobitRecord.h"
#include "brain/Choice.h"
#include "render/ZelLight.h"

namespace {

enum class Kind { Cell, Channel, Light };

const char kChannelHead[] = "var channel = registerchannel();";

// A text of n letters ending in the given one (labels of one length are the
// ones a lookup compares).
std::string Long(size_t n, char last = 'z') { return std::string(n - 1, 'q') + last; }

class NativeObjectWalks : public BindingsTest {
 protected:
  // Runs the payload as a document script of that kind on `objects` new
  // objects of one document; gives the document.
  std::shared_ptr<DocumentScripts> Run(Kind kind, const std::string& payload, int objects = 1,
                                       const std::function<void(DocumentScripts&)>& before = {}) {
    auto document = std::make_shared<DocumentScripts>();
    std::string text;
    if (kind == Kind::Cell) text = "var cell = registercell();initialize = func() { " + payload + " };initialize();";
    if (kind == Kind::Channel) text = kChannelHead + payload;
    if (kind == Kind::Light) text = "var light = registerlight();initialize = func() { " + payload + " };initialize();";
    const ScriptKind scriptKind = kind == Kind::Cell      ? ScriptKind::Cell
                                  : kind == Kind::Channel ? ScriptKind::Channel
                                                          : ScriptKind::Light;
    EXPECT_TRUE(document->Add(scriptKind, ScriptHash(text), text));
    if (before) before(*document);
    brain.documentScripts = document;
    DocumentScriptsScope reading(document.get());
    for (int i = 0; i < objects; ++i) {
      if (kind == Kind::Cell) {
        cells.push_back(NewBiobit());
        cells.back()->ApplyScriptByHash(ScriptHash(text), nullptr);
      } else if (kind == Kind::Channel) {
        Biobit* owner = NewBiobit();
        channels.push_back(IonChannel::CreateByHash(owner, ScriptHash(text), "beat"));
        owner->AddChannel(channels.back());
      } else {
        lights.push_back(NewLight(ScriptHash(text)));
      }
    }
    return document;
  }
  static int64_t Spent(const DocumentScripts& document) {
    return DocumentLimits::kStatements - document.remainingStatements;
  }
  int LinesWith(const std::string& part) const {
    return static_cast<int>(std::count_if(logs.begin(), logs.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

 public:  // what the rows read
  std::vector<Biobit*> cells;
  std::vector<std::shared_ptr<IonChannel>> channels;
  std::vector<std::unique_ptr<ZelLight>> lights;
};

// Texts of one length (the lookup's worst case: each is compared), told
// apart by their last two letters.
std::string Nth(size_t n, int i) { return std::string(n - 2, 'q') + char('a' + i / 26) + char('a' + i % 26); }

// 64 options, the last one a list of variants.
std::string ManyOptions(size_t labelBytes) {
  std::string calls;
  for (int i = 0; i < 63; ++i) calls += "cell.add_slider('" + Nth(labelBytes, i) + "', 0, 10); ";
  return calls + "cell.add_variants('" + Nth(labelBytes, 63) + "', 'a', 'b');";
}

TEST_F(NativeObjectWalks, AWalkOverWhatAnObjectHoldsIsPaidForByItsLength) {
  // The same calls over short and over long texts of the object's: the long
  // ones pay at least for the text compared (a statement per 64 units).
  struct Row {
    const char* name;
    Kind kind;
    std::function<std::string(size_t)> payload;  // of the texts' length
    int64_t leastExtra;                          // statements the long texts pay beyond the short ones
  };
  const Row rows[] = {
      {"get_selected_option over 64 labels", Kind::Cell,
       [](size_t n) {
         return ManyOptions(n) + " j = 0; while (j < 10) { cell.get_selected_option('" + Nth(n, 63) + "'); j++; }";
       },
       10 * 64 * 250 / 64},
      {"set_default_option over 64 labels", Kind::Cell,
       [](size_t n) {
         return ManyOptions(n) + " j = 0; while (j < 10) { cell.set_default_option('" + Nth(n, 63) + "', 'b'); j++; }";
       },
       10 * 64 * 250 / 64},
      {"reset_timer over a channel's timers", Kind::Channel,
       [](size_t n) {
         std::string calls = "channel.if_voltage_above(0); ";
         for (int i = 0; i < 20; ++i) calls += "channel.reset_timer('" + Nth(n, i) + "'); ";
         return calls + "j = 0; while (j < 10) { channel.reset_timer('" + Nth(n, 19) + "'); j++; }";
       },
       10 * 20 * 1000 / 64},
  };
  for (const Row& row : rows) {
    const size_t longText = row.kind == Kind::Channel ? 1000 : 256;
    const int64_t cheap = Spent(*Run(row.kind, row.payload(4)));
    logs.clear();
    auto document = Run(row.kind, row.payload(longText));
    const int64_t costly = Spent(*document);
    EXPECT_GE(costly - cheap, row.leastExtra) << row.name;
    EXPECT_LT(costly, DocumentLimits::kStatementsPerRun) << row.name;  // it ran to its end
    EXPECT_EQ(ErrorLines(), 0) << row.name << ": " << (logs.empty() ? "" : logs.front());
  }
}

TEST_F(NativeObjectWalks, WhatAnObjectKeepsIsCappedAndTheCapSaidOnce) {
  // Three objects of one creature pass the cap each: one line.
  const std::string tooLong = std::string(DocumentLimits::kOptionTextBytes + 1, 'x');
  struct Row {
    const char* name;
    Kind kind;
    std::string payload;
    std::function<size_t(NativeObjectWalks&)> kept;  // of the last object
    size_t expected;
    const char* line;
  };
  const Row rows[] = {
      {"a label too long", Kind::Cell, "cell.add_slider('" + tooLong + "', 0, 1); cell.add_slider('ok', 0, 1);",
       [](NativeObjectWalks& t) { return t.cells.back()->Options().size(); }, 1, "option's label"},
      {"a variant name too long", Kind::Cell, "cell.add_variants('mode', 'a', '" + tooLong + "');",
       [](NativeObjectWalks& t) { return t.cells.back()->Options().size(); }, 0, "option's label"},
      {"conditions and effects of a channel", Kind::Channel,
       "i = 0; while (i < 200) { channel.if_voltage_above(i); channel.open(); i++; }",
       [](NativeObjectWalks& t) {
         size_t parts = 0;
         for (const auto& rule : t.channels.back()->Rules())
           parts += 1 + rule->andConditions.size() + rule->actions.size();
         return parts;
       },
       DocumentLimits::kMostRulePartsPerChannel, "conditions and effects"},
      {"timers of a channel", Kind::Channel,
       "channel.if_voltage_above(0); i = 0; while (i < 500) { channel.reset_timer('t' + i); i++; }",
       [](NativeObjectWalks& t) { return t.channels.back()->Timers().size(); },
       DocumentLimits::kMostRulePartsPerChannel - 1, "conditions and effects"},
      {"a light's parameters", Kind::Light,
       [] {
         std::string p;
         for (int i = 0; i < 40; ++i) p += "light.p" + std::to_string(i) + " = 1; ";
         return p;
       }(),
       [](NativeObjectWalks& t) { return t.lights.back()->params.size(); }, DocumentLimits::kMostLightParams,
       "parameters; no more"},
      {"a light parameter's name", Kind::Light,
       "light." + std::string(DocumentLimits::kLightParamNameBytes + 1, 'n') + " = 1; light.r = 0.5;",
       [](NativeObjectWalks& t) { return t.lights.back()->params.size(); }, 7, "parameter's name"},
  };
  for (const Row& row : rows) {
    logs.clear();
    Run(row.kind, row.payload, 3);
    EXPECT_EQ(row.kept(*this), row.expected) << row.name;
    EXPECT_EQ(LinesWith(row.line), 1) << row.name;
  }
  EXPECT_EQ(lights.back()->params["r"], 0.5f);

  // A text the creature holds past what a script may make is handed back empty.
  logs.clear();
  auto document = std::make_shared<DocumentScripts>();
  const std::string text =
      "var cell = registercell();initialize = func() { cell.text = cell.get_selected_option('mode'); };initialize();";
  ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text));
  brain.documentScripts = document;
  Biobit* b = NewBiobit();
  auto mode = std::make_shared<ChoiceVariant>();
  mode->SetVariants("mode", std::string(DocumentLimits::kTextLength + 1, 'v'), "", "", "", 0);
  const ChoiceList options{mode};
  b->ApplyScriptByHash(ScriptHash(text), &options);
  EXPECT_EQ(b->look.text, "");
  EXPECT_EQ(LinesWith("longer than the text limit"), 1);
}

TEST_F(NativeObjectWalks, TextsAndParametersTheGameKeepsCountAgainstTheAllowance) {
  // The allowance is filled to a little headroom; ten objects each want
  // 10,000 bytes kept (a light: 25 names of 60 bytes). Only what fits the
  // headroom is kept, and the creature stays within its allowance.
  const std::string big = std::string(10000, 'd');
  std::string names;
  for (int i = 0; i < 25; ++i) names += "light." + Long(58, 'a') + std::to_string(10 + i) + " = 1; ";
  struct Row {
    const char* name;
    Kind kind;
    std::string payload;
    std::function<size_t(NativeObjectWalks&)> keptBytes;  // by all the objects
  };
  auto cells = [](const std::function<const std::string&(const Biobit&)> field) {
    return [field](NativeObjectWalks& t) {
      size_t sum = 0;
      for (const Biobit* b : t.cells) sum += field(*b).size();
      return sum;
    };
  };
  auto channels = [](const std::function<const std::string&(const IonChannel&)> field) {
    return [field](NativeObjectWalks& t) {
      size_t sum = 0;
      for (const auto& c : t.channels) sum += field(*c).size();
      return sum;
    };
  };
  const Row rows[] = {
      {"cell.name", Kind::Cell, "cell.name = '" + big + "';", cells([](const Biobit& b) -> auto& { return b.name; })},
      {"cell.desc", Kind::Cell, "cell.desc = '" + big + "';",
       cells([](const Biobit& b) -> auto& { return b.look.description; })},
      {"cell.text", Kind::Cell, "cell.text = '" + big + "';",
       cells([](const Biobit& b) -> auto& { return b.look.text; })},
      {"channel.name", Kind::Channel, "channel.name = '" + big + "';",
       channels([](const IonChannel& c) -> auto& { return c.Name(); })},
      {"channel.longname", Kind::Channel, "channel.longname = '" + big + "';",
       channels([](const IonChannel& c) -> auto& { return c.LongName(); })},
      {"channel.desc", Kind::Channel, "channel.desc = '" + big + "';",
       channels([](const IonChannel& c) -> auto& { return c.Description(); })},
      {"channel.option", Kind::Channel, "channel.option = '" + big + "';",
       channels([](const IonChannel& c) -> auto& { return c.Option(); })},
      {"light parameter names", Kind::Light, names,
       [](NativeObjectWalks& t) {
         size_t sum = 0;
         for (const auto& light : t.lights)
           for (const auto& [name, value] : light->params) sum += name.size() > 10 ? name.size() : 0;
         return sum;
       }},
  };
  constexpr int64_t kHeadroom = 40000;
  for (const Row& row : rows) {
    logs.clear();
    this->cells.clear();
    this->channels.clear();
    lights.clear();
    auto document = Run(row.kind, row.payload, 10, [](DocumentScripts& d) {
      ASSERT_TRUE(d.allowance.TryKeep(d.allowance.Limit() - d.allowance.Kept() - kHeadroom));
    });
    const size_t kept = row.keptBytes(*this);
    EXPECT_GT(kept, 0u) << row.name;
    EXPECT_LE(kept, static_cast<size_t>(kHeadroom)) << row.name;
    EXPECT_LE(document->allowance.Kept(), document->allowance.Limit()) << row.name;
    EXPECT_LE(LinesWith("keep all"), 1) << row.name;
  }
}

TEST_F(NativeObjectWalks, OptionsFromTheFileAreCappedInNumberAndLength) {
  // One biobit of 150 options, one with a label past the cap: 64 kept of
  // the first, none of the second, one line for both.
  nlohmann::ordered_json many = nlohmann::ordered_json::array();
  for (int i = 0; i < 150; ++i) many.push_back({{"t", 0}, {"l", "o" + std::to_string(i)}, {"r0", 0}, {"r2", 1}});
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  records.push_back({{"gang", 0}, {"cid", 1}, {"id", 1}, {"x", 0}, {"y", 0}, {"z", 0}, {"ops", many}});
  records.push_back(
      {{"gang", 0},
       {"cid", 2},
       {"id", 2},
       {"x", 1},
       {"y", 0},
       {"z", -1},
       {"ops", {{{"t", 1}, {"l", std::string(DocumentLimits::kOptionTextBytes + 1, 'l')}, {"v0", "a"}}}}});
  const std::vector<Biobit*> loaded = LoadBiobitsFromJson(records, brain, nullptr);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->Options().size(), DocumentLimits::kMostOptions);
  EXPECT_EQ(loaded[0]->Options().back()->label, "o63");
  EXPECT_TRUE(loaded[1]->Options().empty());
  EXPECT_EQ(LinesWith("dropped 87 options"), 1);
}

}  // namespace
