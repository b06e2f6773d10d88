// Creature files as a stranger could share them: a shipped creature with one
// script changed to do work that grows with the size of what it touches, or
// to keep what it makes. Loading one pays for that work in statements, keeps
// within the document's allowance, forgets the keys it made and ends, so the
// game never freezes on it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "../../tools/creaturecheck/HeadlessDish.h"
#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "bindings/DocumentScripts.h"
#include "body/Creature.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"
#include "render/ZelLight.h"
#include "script/ScriptCosts.h"
#include "script/vm/VMAtoms.h"
#include "support/StrangerCreature.h"

using nlohmann::ordered_json;

namespace {

using Changed = StrangerScript;

class StrangerScripts : public BindingsTest {
 protected:
  // Statements the document's scripts paid while the creature loaded.
  static int64_t Paid(const Creature& creature) {
    const auto& scripts = static_cast<const DocumentScripts&>(*creature.brain->documentScripts);
    return DocumentScripts().remainingStatements - scripts.remainingStatements;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&part](const std::string& line) { return line.find(part) != std::string::npos; }));
  }
  // Lines of the script print, and of the game's log, holding `part`.
  int Printed(const std::string& part) const { return Count(printed, part); }
  int Said(const std::string& part) const { return Count(logs, part); }
};

TEST_F(StrangerScripts, TheirWorkIsPaidForAndWhatTheyKeepIsBounded) {
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));
  ASSERT_TRUE(shipped.is_array());
  int64_t shippedPaid = 0;
  {
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(shipped.dump(), headless.dish);
    ASSERT_NE(creature, nullptr);
    shippedPaid = Paid(*creature);
    creature->Destroy();
  }

  // Searches of a text for a pattern that matches all but its last unit.
  const std::string searches =
      "var s = 'a' * 16384; var t = ('a' * 8191) + 'b'; var k = 0; var i = 0; while (i < 3) { k = s.find(t); i++; }";
  std::string members = "{m0=0";
  for (int i = 1; i < 3000; ++i) members += ",m" + std::to_string(i) + "=0";
  members += "}";
  struct Row {
    const char* name;
    Changed changed;
    std::string body;
    int cells;
    // Code units of work one run does and must pay for, when it completes;
    // or the fault line that ends it, after which its cells keep defaults.
    int64_t workPerRun;
    const char* stop = nullptr;
    // An ERROR line said once.
    const char* said = nullptr;
    // A key its run made, which must be gone after the load.
    std::u16string key = {};
  };
  const Row rows[] = {
      {"search in a cell", Changed::Cell, searches, 0, 3 * 16384},
      {"search in a channel", Changed::Channel, searches, 0, 3 * 16384},
      {"search in a light", Changed::Light, searches, 0, 3 * 16384},
      {"a thousand searches", Changed::Cell,
       "var s = 'a' * 512; var t = ('a' * 255) + 'b'; var k = 0; var i = 0; while (i < 1000) { k = s.find(t); i++; }",
       0, 1000 * 512},
      // Each call pays a statement: one statement may make thousands.
      {"3,000 searches in one statement", Changed::Cell,
       "var s = 'a' * 256; var t = 'b'; var k = " + Repeated("s.find(t)+", 3000) + "0;", 0,
       3000 * (256 + ScriptCosts::kUnitsPerStatement * ScriptCosts::kStatementsPerCall)},
      {"500 cells searching", Changed::Cell,
       "var s = 'a' * 8192; var t = ('a' * 31) + 'b'; var k = 0; var i = 0; while (i < 10) { k = s.find(t); i++; }",
       500, 10 * 8192},
      {"long texts compared", Changed::Cell,
       "var s = 'a' * 16384; var u = s + ''; var k = " + Repeated("(s==u)+", 3000) + "0;", 0, 0,
       "Statement budget exhausted"},
      {"long texts as keys", Changed::Cell,
       "var s = 'kq' + ('a' * 16382); var m = {}; m[s] = 1; var k = " + Repeated("m[s]+", 3000) + "0;", 0, 0,
       "Statement budget exhausted", nullptr, u"kq" + std::u16string(16382, u'a')},
      {"object literals of 3,000 members", Changed::Cell,
       "var o = {}; var i = 0; while (i < 3) { o[i] = " + members + "; i++; }", 0,
       3 * 3000 * ScriptCosts::kUnitsPerElement},
      {"a table kept between runs", Changed::CellTop,
       "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; } var i = 0; while (i < 3000) { kk[kk.n] = {}; "
       "kk.n = kk.n + 1; i++; }",
       500, 0, "Kept more than the allowance", "nor will any more of its scripts"},
      // What its calls hand the game, the game keeps with the creature.
      {"texts handed to the game", Changed::Cell,
       "var s = 'a' * 16000; var i = 0; while (i < 64) { cell.add_to_bundle(s, 1); i++; }", 500, 0,
       "Kept more than the allowance", "nor will any more of its scripts"},
      {"channels added without end", Changed::Cell, "while (1) { cell.add_channel('leak'); }", 0, 0,
       "Statement budget exhausted"},
      // A native object's properties are paid by the texts they take and give.
      {"long texts set on the cell's properties", Changed::Cell,
       "var s = 'a' * 16000; var i = 0; while (i < 3) { cell.desc = cell.text = s; i++; }", 0, 3 * 2 * 16000},
      // The empty text has methods too.
      {"methods of the empty text", Changed::Cell, "var e = ''; var k = e.find('a') + e.split(',').length;", 0, 0},
      {"a 31,000-unit literal", Changed::Cell, "var q = '" + std::string(31000, 'a') + "';", 0, 0,
       "Text longer than the limit"},
  };
  for (const Row& row : rows) {
    const StrangerCreature stranger = MakeStranger(shipped, row.changed, row.body, row.cells);
    ASSERT_EQ(stranger.missing, "") << row.name;
    const int32_t changedCell = stranger.cellHash;
    logs.clear();
    printed.clear();
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(stranger.document.dump(), headless.dish);
    ASSERT_NE(creature, nullptr) << row.name;
    // Its channel and light run at least once; its cells once each.
    int runs = 1;
    int defaults = 0;
    if (row.changed == Changed::Cell || row.changed == Changed::CellTop) {
      runs = 0;
      for (const auto& b : creature->brain->Biobits()) {
        if (b->ScriptHash() != changedCell) continue;
        ++runs;
        defaults += b->name != "motor";
      }
    }
    EXPECT_EQ(Said("left out"), 0) << row.name;
    if (row.stop) {
      EXPECT_GE(Printed(row.stop), 1) << row.name;
      EXPECT_GE(defaults, 1) << row.name;
    } else {
      EXPECT_EQ(Printed("Runtime Error"), 0) << row.name;
      EXPECT_EQ(defaults, 0) << row.name;
      if (row.workPerRun > 0) {
        EXPECT_GE(Paid(*creature) - shippedPaid, runs * row.workPerRun / ScriptCosts::kUnitsPerStatement) << row.name;
      }
    }
    if (!row.key.empty()) {
      EXPECT_EQ(VMAtoms::Find(row.key), -1) << row.name;
    }
    // What the scripts keep stops at the allowance, past it by at most
    // what one statement made; the end of it is said once.
    const auto& scripts = static_cast<const DocumentScripts&>(*creature->brain->documentScripts);
    EXPECT_LE(scripts.allowance.Kept(), scripts.allowance.Limit() + (int64_t{1} << 20)) << row.name;
    if (row.said) {
      EXPECT_EQ(Said(row.said), 1) << row.name;
    }
    for (const auto& b : creature->brain->Biobits()) {
      EXPECT_LE(b->Channels().size(), DocumentLimits::kMostPerCell) << row.name;
      EXPECT_LE(b->GetBundle() ? b->GetBundle()->pendingNames.size() : 0, DocumentLimits::kMostPerCell) << row.name;
    }
    creature->Destroy();
  }
}

// Inputs whose work hides inside one statement or one native call, whose
// keep hides beside the allowance, and the loader's own passes, each at a
// size that shows the fault. Every one loads, its runs paying for their
// work or stopped by their budget; what it keeps stays within the
// allowance or a cap; its lines stay few.
TEST_F(StrangerScripts, WorkInsideAStatementAndWhatTheLoadKeepsAreBounded) {
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));
  ASSERT_TRUE(shipped.is_array());
  int64_t shippedPaid = 0;
  size_t shippedLines = 0;
  {
    logs.clear();
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(shipped.dump(), headless.dish);
    ASSERT_NE(creature, nullptr);
    shippedPaid = Paid(*creature);
    shippedLines = logs.size();
    creature->Destroy();
  }
  // The crafted keys share one hash, all of them.
  {
    const auto pieces = CollidingSegments(6);
    std::unordered_set<size_t> hashes;
    for (int choice = 0; choice < 64; ++choice) {
      std::u16string key;
      for (int s = 0; s < 6; ++s) key += (choice >> s) & 1 ? pieces[s].second : pieces[s].first;
      hashes.insert(std::hash<std::u16string>()(key));
    }
    EXPECT_EQ(hashes.size(), 1u);
  }
  using Edit = std::function<void(StrangerCreature&)>;
  auto oneCell = [](int count, int labelLength, int variantLength) -> Edit {
    return [=](StrangerCreature& s) { GiveOptions(s, FileOptions(count, labelLength, variantLength), false); };
  };
  struct Row {
    const char* name;
    Changed changed;
    std::string body;
    int cells;
    Edit edit;
    // Code units of work one run of the changed cell script does and
    // must pay for, unless its budget stops it first.
    int64_t workPerRun = 0;
    std::function<std::string(const StrangerCreature&)> text = nullptr;
    // Past the table of what a creature document may hold: refused whole.
    bool refused = false;
  };
  const Row rows[] = {
      // Each argument, parameter bound, assignment, literal, name and step is paid.
      {"2,000 arguments", Changed::Cell, ManyArguments(2000, 20), 0, nullptr, 20 * 2000},
      {"2,000 assignments chained", Changed::Cell, AssignmentChain(2000, 20), 0, nullptr, 20 * 2000},
      {"2,000 parameters bound", Changed::Cell, ManyParameters(2000, 20), 0, nullptr, 20 * 2000},
      {"2,000 empty literals", Changed::Cell, EmptyLiterals(2000, 20), 0, nullptr, 20 * 2000},
      {"2,000 names deleted", Changed::Cell, DeleteList(2000, 20), 0, nullptr, 20 * 2000},
      {"2,000 step expressions", Changed::Cell, ForStepList(2000, 20), 0, nullptr, 20 * 2000},
      // A method that walks the cell's options pays for each option it
      // passes (labels past the cap on an option's text are not kept).
      {"option labels walked", Changed::Cell, OptionLabels(8, 250, 200), 0, nullptr,
       int64_t{200} * 8 * ScriptCosts::kUnitsPerElement},
      {"the file's options walked", Changed::Cell, ReadOption(FileOptionLabel(49, 250), 200, false), 0,
       oneCell(50, 250, 1), int64_t{200} * 50 * ScriptCosts::kUnitsPerElement},
      // The file's options are capped in count and length (a text past the
      // document's own limit refuses the whole file instead).
      {"a file option of 90,000 characters read", Changed::Cell, ReadOption(FileOptionLabel(0, 1), 50, false), 0,
       oneCell(1, 1, 90000)},
      {"2,000 file options", Changed::None, "", 0,
       [](StrangerCreature& s) { s.document[4][0]["ops"] = FileOptions(2000, 1, 1); }},
      // What lights keep counts, or is capped.
      {"2,400 lights of a 30,000-character property", Changed::Light, LongLightProperty(30000), 0,
       [](StrangerCreature& s) { AddLights(s.document, 2400, 0); }},
      {"keys of one hash", Changed::CellTop, CollidingKeys(10, 6, 200), 20},
      // Texts set on properties count at their size.
      {"texts on 20 cells' properties", Changed::Cell, CellPropertyTexts(16384), 20},
      {"texts on 20 channels' properties", Changed::Channel, ChannelPropertyTexts(16384), 20},
      {"4,000 channel rules", Changed::Channel, ChannelRules(4000), 0},
      // The loader's passes, at sizes that load.
      {"quote escapes", Changed::None, "", 0, nullptr, 0,
       [](const StrangerCreature& s) { return QuotedText(s.document, 20000); }},
      {"an object of 1,000 keys", Changed::None, "", 0, nullptr, 0,
       [](const StrangerCreature& s) { return ObjectOfKeysText(s.document, 1000); }, true},
      {"joints against springs", Changed::None, "", 0,
       [](StrangerCreature& s) { JointsAgainstSprings(s.document, 200000); }},
      {"units against joints of one id", Changed::None, "", 0,
       [](StrangerCreature& s) { UnitsAgainstOneJointId(s.document, 5000); }},
      {"100 kB of tiny values", Changed::None, "", 0, nullptr, 0,
       [](const StrangerCreature& s) { return TinyValuesText(s.document, 100000); }},
      // One capped path for the load's lines.
      {"2,000 unknown light hashes", Changed::None, "", 0, [](StrangerCreature& s) { AddLights(s.document, 2000, 1); }},
      {"missing channel names", Changed::Cell, MissingChannels(2000), 20},
  };
  for (const Row& row : rows) {
    StrangerCreature stranger = MakeStranger(shipped, row.changed, row.body, row.cells);
    ASSERT_EQ(stranger.missing, "") << row.name;
    if (row.edit) row.edit(stranger);
    const std::string text = row.text ? row.text(stranger) : stranger.document.dump();
    logs.clear();
    printed.clear();
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
    if (row.refused) {
      EXPECT_EQ(creature, nullptr) << row.name;
      EXPECT_EQ(Said("refused a creature document"), 1) << row.name;
      continue;
    }
    ASSERT_NE(creature, nullptr) << row.name;
    const auto& scripts = static_cast<const DocumentScripts&>(*creature->brain->documentScripts);
    if (row.workPerRun > 0) {
      int runs = 0;
      for (const auto& b : creature->brain->Biobits()) runs += b->ScriptHash() == stranger.cellHash;
      if (Printed("Statement budget exhausted") == 0) {
        EXPECT_GE(Paid(*creature) - shippedPaid, runs * row.workPerRun / ScriptCosts::kUnitsPerStatement) << row.name;
      }
    }
    // What it keeps: within the allowance, or capped where the game keeps it.
    EXPECT_LE(scripts.allowance.Kept(), scripts.allowance.Limit() + (int64_t{1} << 20)) << row.name;
    int64_t cellTexts = 0;
    int64_t channelTexts = 0;
    for (const auto& b : creature->brain->Biobits()) {
      EXPECT_LE(b->Options().size(), DocumentLimits::kMostPerCell) << row.name;
      for (const auto& option : b->Options()) {
        EXPECT_LE(option->label.size(), DocumentLimits::kTextLength) << row.name;
        if (const auto* variants = dynamic_cast<const ChoiceVariant*>(option.get())) {
          for (const std::string& v : variants->variants) EXPECT_LE(v.size(), DocumentLimits::kTextLength) << row.name;
        }
      }
      if (b->ScriptHash() == stranger.cellHash && stranger.cellHash != 0)
        cellTexts += static_cast<int64_t>(b->name.size() + b->look.description.size() + b->look.text.size());
      for (const auto& channel : b->Channels()) {
        EXPECT_LE(channel->Rules().size(), 1024u) << row.name;
        if (row.changed == Changed::Channel && channel->Name().size() > 1000)
          channelTexts += static_cast<int64_t>(channel->Name().size() + channel->LongName().size() +
                                               channel->Description().size() + channel->Option().size());
      }
    }
    EXPECT_GE(scripts.allowance.Kept(), cellTexts + channelTexts) << row.name;
    int64_t lightNames = 0;
    for (const auto& light : creature->CollectLights())
      for (const auto& [name, value] : light->params) lightNames += static_cast<int64_t>(name.size());
    EXPECT_LE(lightNames, scripts.allowance.Limit()) << row.name;
    // Its lines: a few beyond the shipped creature's, each kind said once past its cap.
    EXPECT_LE(logs.size(), shippedLines + 150) << row.name;
    creature->Destroy();
  }
}

// A function value a document keeps counts to its allowance as a table or
// a text would.
TEST_F(StrangerScripts, KeptFunctionValuesCount) {
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));
  ASSERT_TRUE(shipped.is_array());
  auto kept = [&shipped](const std::string& body) {
    HeadlessDish headless;
    std::unique_ptr<Creature> creature =
        CreatureDocument::FromJsonText(MakeStranger(shipped, Changed::CellTop, body, 0).document.dump(), headless.dish);
    EXPECT_NE(creature, nullptr);
    if (!creature) return int64_t{0};
    const int64_t bytes = static_cast<const DocumentScripts&>(*creature->brain->documentScripts).allowance.Kept();
    creature->Destroy();
    return bytes;
  };
  std::string numbers = KeptFunctions(1000);
  numbers.replace(numbers.find("func(a, b) { return a + b + 1; }"), 32, "0");
  // Seven cells keep 1,000 each.
  EXPECT_GE(kept(KeptFunctions(1000)) - kept(numbers), 7 * 1000 * 32);
}

// The names a stranger's scripts use stay while its creature lives (its
// cells run them after the load) and leave the name table with it.
TEST_F(StrangerScripts, TheNamesOfItsScriptsLeaveWithTheCreature) {
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));
  ASSERT_TRUE(shipped.is_array());
  auto load = [](const ordered_json& document) {
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(document.dump(), headless.dish);
    EXPECT_NE(creature, nullptr);
    if (!creature) return;
    EXPECT_GE(VMAtoms::Find(u"sn1999"), 0);
    creature->Destroy();
  };
  // The game's own names are made by the first load.
  load(MakeStranger(shipped, Changed::Cell, "var sn1999 = 0;", 0).document);
  std::string names;
  for (int i = 0; i < 2000; ++i) names += "var sn" + std::to_string(i) + "=0;";
  const VMAtoms::Held before = VMAtoms::HeldForTests();
  const StrangerCreature stranger = MakeStranger(shipped, Changed::Cell, names, 0);
  ASSERT_LT(stranger.script.size(), DocumentLimits::kMaxTextBytes);
  load(stranger.document);
  EXPECT_EQ(VMAtoms::Find(u"sn1999"), -1);
  EXPECT_EQ(VMAtoms::HeldForTests().names, before.names);
  EXPECT_EQ(VMAtoms::HeldForTests().bytes, before.bytes);
}

}  // namespace
