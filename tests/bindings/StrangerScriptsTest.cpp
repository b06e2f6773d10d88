// Creature files as a stranger could share them: a shipped creature with one
// script changed to do work that grows with the size of what it touches, or
// to keep what it makes. Loading one pays for that work in statements, keeps
// within the document's allowance, forgets the keys it made and ends, so the
// game never freezes on it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "../../tools/creaturecheck/HeadlessDish.h"
#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "bindings/DocumentScripts.h"
#include "body/Creature.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"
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

}  // namespace
