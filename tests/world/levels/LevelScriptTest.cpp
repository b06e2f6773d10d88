// Level scripts against the real interpreter and a fake game: loading, the
// entries, the core calls, sub-scripts, variables and contained faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/MathUtils.h"
#include "platform/Termination.h"
#include "platform/files/Files.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptFault.h"
#include "script/ScriptTestSupport.h"
#include "script/ScriptCosts.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"
#include "support/TempFolders.h"
#include "support/TestServices.h"
#include "world/levels/LevelTestKit.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/WorldLog.h"
#include "world/WorldObjects.h"

namespace {

// Collects what the language's print writes while alive.
struct ScriptPrintCapture {
  ScriptPrintCapture() {
    SetScriptPrintSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~ScriptPrintCapture() { SetScriptPrintSink(nullptr); }
  std::vector<std::string> lines;
};

class LevelScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyAssetCaches();
    World().levelHost = &host;
  }
  void TearDown() override { World().levelHost = nullptr; }
  // A fresh level from levels/t/level.mc.
  Level& Play(const std::string& text, const std::string& name = "t/level.mc", LevelBudget budget = {}) {
    roots.WriteData("levels/t/level.mc", text);
    EmptyAssetCaches();
    level = std::make_unique<Level>(TestServices::Objects());
    level->budget = budget;
    level->InitFromScript(name);
    return *level;
  }
  TempRoots roots;
  FakeLevelHost host;
  WorldLog log;
  std::unique_ptr<Level> level;
};

// Lines of the log that are exactly the text.
int Lines(const WorldLog& log, const std::string& text) {
  return static_cast<int>(std::count(log.lines.begin(), log.lines.end(), text));
}

TEST_F(LevelScriptTest, NamesWithAndWithoutExtensionReadOneFileAndTheUserCopyHidesIt) {
  roots.WriteData("levels/reef/level.mc", LevelText("level.name = \"data\";"));
  for (const char* name : {"reef/level", "reef/level.mc", "reef/level.txt"}) {
    Level made(TestServices::Objects());
    made.InitFromScript(name);
    EXPECT_EQ(made.name, "data") << name;
    EXPECT_EQ(made.dot->info.name, "data") << name;
  }
  EXPECT_EQ(log.Count("MAKING LEVEL FROM SCRIPT : reef/level.txt"), 1);
  EXPECT_EQ(log.Count("   path:(levels/reef/level.mc)"), 3);
  roots.WriteUser("levels/reef/level.mc", LevelText("level.name = \"user\";"));
  Level mine(TestServices::Objects());
  mine.InitFromScript("reef/level");
  EXPECT_EQ(mine.name, "user");
  EXPECT_EQ(mine.GetFlag("file_save"), true);
  EXPECT_EQ(mine.flags.size(), 14u);
  EXPECT_FALSE(mine.GetFlag("File_save"));
}

// A level folder of the player's that a link leads out of "levels/" is not
// read: the game's level of that name plays, and the refusal is an ERROR.
// A link that stays inside reads as the folder it names.
TEST_F(LevelScriptTest, UserCopiesThroughALinkLeadingOutAreRefused) {
  namespace fs = std::filesystem;
  TempDir outside;
  fs::create_directories(outside / "reef");
  ASSERT_TRUE(Files::SaveAtomic(outside / "reef/level.mc", LevelText("level.name = \"outside\";")));
  roots.WriteData("levels/reef/level.mc", LevelText("level.name = \"data\";"));
  roots.WriteUser("levels/cave/level.mc", LevelText("level.name = \"cave\";"));
  fs::create_symlink(outside / "reef", roots.User() + "levels/reef");
  fs::create_symlink("cave", roots.User() + "levels/alias");
  const struct {
    const char* script;
    const char* name;
    int errors;
  } cases[] = {{"reef/level", "data", 1}, {"alias/level", "cave", 0}, {"cave/level", "cave", 0}};
  for (const auto& c : cases) {
    WorldLog seen;
    Level made(TestServices::Objects());
    made.InitFromScript(c.script);
    EXPECT_EQ(made.name, c.name) << c.script;
    EXPECT_EQ(seen.Count("ERROR: refused '" + roots.User() + "levels/reef/level.mc': it leads outside"), c.errors)
        << c.script;
  }
}

TEST_F(LevelScriptTest, UnreadableOrUnsafeScriptsRunNothing) {
  for (const char* name : {"missing/level.mc", "../t/level.mc", "/etc/level", "t/../t/level"}) {
    roots.WriteData("levels/t/level.mc", LevelText("level.print(\"ran\");"));
    WorldLog seen;
    Level made(TestServices::Objects());
    made.InitFromScript(name);
    made.UpdateLoading();
    made.UpdateLoading();
    made.UpdateLoading();
    made.Update();
    made.RunScriptEvent("live");
    EXPECT_EQ(Lines(seen, "ran"), 0) << name;
    EXPECT_EQ(seen.Count("ERROR:"), 1) << name;
  }
}

// A level script or sub-script file larger than a script may be is refused
// unread in one line (a 2 MB one in the player's folder kept the title away
// for seconds, a sub-script run with a new entry each time grew by a
// compile each); a file of thousands of syntax errors prints a few lines.
TEST_F(LevelScriptTest, LargeOrBrokenScriptFilesCostAFewLines) {
  const std::string pad(LevelBudget::kMostScriptFileBytes, ' ');
  const std::string runs = LevelText("level.print(\"ran\");", "level.print(\"ran\");");
  const std::string errors(5000, ';');
  const std::string subscripts =
      "var i = 0; var t = \"\"; while (i < 50) { t = t + \"e\"; level.runscript(\"sub\", t); i = i + 1; }";
  const struct {
    const char* what;
    bool user;            // the level in the player's folder, else the game's
    std::string level;    // levels/t/level.mc
    std::string sub;      // levels/t/sub.mc
    const char* refused;  // the one refusal, or none
    int mostPrinted;      // syntax-error lines printed in the level's life
  } rows[] = {
      {"the player's large level", true, runs + pad, "", "refused the level script '", 0},
      {"the game's large level", false, runs + pad, "", "refused the level script 'levels/t/level.mc'", 0},
      {"a large sub-script", false, LevelText("", subscripts), "level.print(\"ran\");" + pad,
       "refused the level script 'levels/t/sub.mc'", 0},
      {"a level of syntax errors", false, runs + errors, "", nullptr, LevelBudget::kMostSyntaxErrorLines + 1},
      {"a sub-script of syntax errors", false, LevelText("", subscripts), errors, nullptr,
       LevelBudget::kMostSyntaxErrorLines + 1},
  };
  for (const auto& row : rows) {
    EmptyAssetCaches();
    roots.WriteData("levels/t/level.mc", row.user ? runs : row.level);
    if (row.user) roots.WriteUser("levels/t/level.mc", row.level);
    roots.WriteData("levels/t/sub.mc", row.sub);
    WorldLog seen;
    ScriptPrintCapture printed;
    Level made(TestServices::Objects());
    made.InitFromScript("t/level.mc");
    for (int i = 0; i < 4; ++i) made.UpdateLoading();
    made.Update();
    made.Update();
    if (row.refused != nullptr) {
      EXPECT_EQ(Lines(seen, "ran"), 0) << row.what;
      EXPECT_EQ(seen.Count(row.refused), 1) << row.what;
    }
    EXPECT_LE(seen.Count("ERROR:"), 1) << row.what;
    EXPECT_LE(static_cast<int>(printed.lines.size()), row.mostPrinted) << row.what;
    if (row.user) std::filesystem::remove(roots.User() + "levels/t/level.mc");
  }
}

TEST_F(LevelScriptTest, PrintLogsTheTextOrTheNumberForm) {
  const struct {
    const char* call;
    const char* logged;
  } cases[] = {{"3", "3.0"}, {"\"\"", "0.0"}, {"\"a\", \"b\"", "a"}, {"null", "0.0"}, {"2.5", "2.5"}};
  for (const auto& c : cases) {
    WorldLog seen;
    Play(LevelText(std::string("level.print(") + c.call + ");"));
    ASSERT_FALSE(seen.lines.empty());
    EXPECT_EQ(seen.lines.back(), c.logged) << c.call;
  }
}

TEST_F(LevelScriptTest, RandDrawsBelowTheHighEndFromTruncatedArguments) {
  SeedGameRandom(7);
  Play(LevelText("", "level.a = level.rand(1, 3); level.b = level.rand(\"2\", \"5.9\");"));
  std::set<std::string> a, b;
  for (int i = 0; i < 200; ++i) {
    level->Update();
    a.insert(level->variables["a"]);
    b.insert(level->variables["b"]);
  }
  EXPECT_EQ(a, (std::set<std::string>{"1.0", "2.0"}));
  EXPECT_EQ(b, (std::set<std::string>{"2.0", "3.0", "4.0"}));
}

TEST_F(LevelScriptTest, MissingArgumentsAndRunawayLoopsStopOnlyThatRun) {
  const char* bodies[] = {
      "level.print();",   "level.rand(1);", "level.runscript();",           "level.runscript(\"a\", \"b\", \"c\");",
      "while (true) { }", "nosuch();",      "level.hoard = \"x\" * 100000;"};
  for (const char* body : bodies) {
    WorldLog seen;
    Play(LevelText("", std::string("level.print(\"before\");") + body + "level.print(\"after\");"), "t/level.mc",
         {5000, 100000});
    level->Update();
    level->Update();
    EXPECT_EQ(Lines(seen, "before"), 2) << body;
    EXPECT_EQ(Lines(seen, "after"), 0) << body;
    // The same fault of the next run is not said again.
    EXPECT_EQ(seen.Count("ERROR: stopped the level's update"), 1) << body;
  }
}

// Asks the game to end when a script calls it: a test's SIGTERM, sent from
// inside the loop it stops.
struct AskToEnd final : IVMDelegate {
  Ref<VMValue> Invoke(VMScope&, const VMArgs&) override {
    ++asked;
    Termination::Request();
    return {};
  }
  int asked = 0;
};

// SIGTERM while a level's update loops without end: the run stops at once,
// not at the end of its budget (which a call that works slowly can make
// long), and the frame ends so that the frame loop can end the game. Each
// loop runs its body a few times before it asks.
TEST_F(LevelScriptTest, APendingTerminationStopsARunningScript) {
  const char* const bodies[] = {
      "",
      "level.print(level.s);",
      "print(level.s);",
      "level.add_creature(\"nosuch\" + n, \"pos:1,2\");",
      "level.load_room(\"room\");",
      "level.runscript(\"nosuch\" + n);",
  };
  for (const char* body : bodies) {
    struct Asked {
      Asked() {
        SetLogMirror([this](const std::string& line) { lines.push_back(line); });
      }
      ~Asked() {
        SetLogMirror(nullptr);
        Termination::Clear();
      }
      std::vector<std::string> lines;
    } asked;
    ScriptPrintCapture printed;
    Play(LevelText("", std::string("var n = 0; while (true) { n = n + 1; if (n == 5) asktoend(); ") + body + " }"),
         "t/level.mc", {20000000, 100000});
    Ref<AskToEnd> ask = MakeRef<AskToEnd>();
    level->script->updateProgram->DefineDelegate("asktoend", Ref<IVMDelegate>(ask.get()));
    level->variables["s"] = std::string(1000, 's');
    level->Update();
    EXPECT_EQ(ask->asked, 1) << body;
    ASSERT_FALSE(asked.lines.empty()) << body;
    EXPECT_EQ(asked.lines.back(),
              "ERROR: stopped the level's update of 't/level.mc': DazuV D.Edition Runtime Error: Stopped: the game is "
              "asked to end (not logged again)")
        << body;
  }
}

// Asked to end while a large level script or sub-script is read: the read
// stops as a failed compile, long before the end of the text.
TEST_F(LevelScriptTest, APendingTerminationStopsTheCompileOfALargeScript) {
  std::string statements;
  for (int i = 0; i < 20000; ++i) statements += "a;";
  roots.WriteData("levels/t/big.mc", statements);
  const struct {
    const char* what;
    const char* askedAt;  // the logged line that asks the game to end
    std::string update;
    const char* said;
  } rows[] = {
      {"the level", "   path:(levels/t/level.mc)", statements,
       "ERROR: the level script 'levels/t/level.mc' does not compile: Stopped reading the script: the game is asked "
       "to end"},
      {"a sub-script", "loading txt : 'levels/t/big.mc'", "level.runscript(\"big\");",
       "ERROR: the level sub-script 't/big' does not compile: Stopped reading the script: the game is asked to end"},
  };
  for (const auto& row : rows) {
    struct Asked {
      explicit Asked(std::string at) : at(std::move(at)) {
        SetLogMirror([this](const std::string& line) {
          if (line == this->at) Termination::Request();
          lines.push_back(line);
        });
      }
      ~Asked() {
        SetLogMirror(nullptr);
        Termination::Clear();
      }
      std::string at;
      std::vector<std::string> lines;
    } asked(row.askedAt);
    ScriptPrintCapture printed;
    Play(LevelText("", row.update));
    level->Update();
    EXPECT_EQ(std::count(asked.lines.begin(), asked.lines.end(), row.said), 1) << row.what;
  }
}

// A level printing in a loop (1,000-character lines wrote gigabytes to the
// console) pays for each line by its length, through level.print or the
// language's print; the language's print also writes only so many lines in
// the level's life, as a stranger's script's does, and says so once.
TEST_F(LevelScriptTest, PrintingInALoopIsBoundedByLengthAndLines) {
  constexpr int64_t kLineCost = ScriptCosts::kStatementsPerLine + 1000 * ScriptCosts::kStatementsPerLineByte;
  const struct {
    const char* what;
    const char* update;
    int64_t statements;
    int frames;
    int64_t mostLines;  // of the text printed
    int spentSaid;
  } rows[] = {
      {"level.print of long lines", "while (1) { level.print(level.s); }", 200000, 1, 200000 / kLineCost + 1, 0},
      {"print of long lines", "while (1) { print(level.s); }", 20000, 1, 20000 / 1000 + 1, 0},
      {"print of short lines", "while (1) { print(\"p\"); }", 200000, 3, 100, 1},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    ScriptPrintCapture printed;
    Play(LevelText("", row.update), "t/level.mc", {row.statements, int64_t{1} << 20});
    level->variables["s"] = std::string(1000, 's');
    for (int frame = 0; frame < row.frames; ++frame) level->Update();
    const int64_t lines = Lines(seen, level->variables["s"]) +
                          std::count(printed.lines.begin(), printed.lines.end(), level->variables["s"]) +
                          std::count(printed.lines.begin(), printed.lines.end(), "p");
    EXPECT_GT(lines, 0) << row.what;
    EXPECT_LE(lines, row.mostLines) << row.what;
    EXPECT_EQ(seen.Count("ERROR: the level's scripts have printed all the lines they may"), row.spentSaid) << row.what;
  }
}

// An update that faults keeps being called (a fault in one branch must not
// end the level), but its fault is said once per distinct line, the
// language's own line with it, not every frame; a stream of ever new faults
// is cut off; another entry and a fresh level say theirs again.
TEST_F(LevelScriptTest, ARecurringFaultIsSaidOncePerEntryAndLine) {
  ScriptPrintCapture printed;
  const std::string update =
      "level.print(\"ran\"); if (level.mode == \"loop\") { while (true) { } }"
      "if (level.mode == \"call\") { nosuch(); }"
      "if (level.mode == \"index\") { var a = [1]; a[level.rand(5, 1000000)]; }";
  const std::string event = "nosuch();";
  WorldLog seen;
  Play(LevelText("level.mode = \"loop\";", update, event), "t/level.mc", {5000, 100000});
  const char* modes[] = {"loop", "loop", "loop", "call", "call", "loop", "call", "fine"};
  for (const char* mode : modes) {
    level->variables["mode"] = mode;
    level->Update();
  }
  level->RunScriptEvent("live");
  level->RunScriptEvent("live");
  EXPECT_EQ(Lines(seen, "ran"), 8);
  EXPECT_EQ(seen.Count("ERROR: stopped the level's update"), 2);
  EXPECT_EQ(seen.Count("ERROR: stopped the level's update of 't/level.mc': DazuV D.Edition Runtime Error: Statement "
                       "budget exhausted (not logged again)"),
            1);
  EXPECT_EQ(seen.Count("ERROR: stopped the level's event"), 1);
  EXPECT_EQ(std::count_if(printed.lines.begin(), printed.lines.end(),
                          [](const std::string& line) { return line.find("Runtime Error") != std::string::npos; }),
            3);

  level->variables["mode"] = "index";
  for (int i = 0; i < 200; ++i) level->Update();
  EXPECT_EQ(seen.Count("ERROR: stopped the level's update"), 64);
  EXPECT_EQ(seen.Count("ERROR: the level's update of 't/level.mc' keeps faulting in new ways"), 1);
  EXPECT_EQ(Lines(seen, "ran"), 208);

  WorldLog again;
  Play(LevelText("", update), "t/level.mc", {5000, 100000});
  level->variables["mode"] = "loop";
  level->Update();
  EXPECT_EQ(again.Count("ERROR: stopped the level's update"), 1);
}

TEST_F(LevelScriptTest, SubscriptsCompileOncePerKeyAndResolveAgainstTheirFolder) {
  roots.WriteData("levels/t/intro.mc",
                  "var l = registerlevel(); l.print(\"intro\"); go = func() { l.print(\"go\"); };");
  roots.WriteData("levels/sub/a.mc", "registerlevel().runscript(\"more\");");
  roots.WriteData("levels/sub/more.mc", "registerlevel().print(\"sub more\");");
  roots.WriteData("levels/common/more.mc", "registerlevel().print(\"common more\");");
  Play(LevelText("",
                 "level.runscript(\"intro\"); level.runscript(\"intro.mc\"); level.runscript(\"intro\", \"go\");"
                 "level.runscript(\"sub/a\"); level.runscript(\"common/more\");"));
  log.lines.clear();
  level->Update();
  EXPECT_EQ(Lines(log, "intro"), 3);
  EXPECT_EQ(Lines(log, "go"), 1);
  EXPECT_EQ(Lines(log, "sub more"), 1);
  EXPECT_EQ(Lines(log, "common more"), 1);
  EXPECT_EQ(log.Count("loading txt : 'levels/t/intro.mc'"), 1);
  std::set<std::string> keys;
  for (const auto& [key, scope] : level->script->subscriptCache) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"t/intro,", "t/intro,go", "sub/a,", "sub/more,", "common/more,"}));
  EXPECT_TRUE(level->script->subscriptFolders.empty());
}

// The update runs every frame: each refusal is said once, not every frame,
// and names that keep changing are cut off; a fresh level says them again.
TEST_F(LevelScriptTest, SubscriptNamesThatLeaveTheLevelsFolderOrNestTooDeepAreRefused) {
  roots.WriteData("levels/t/self.mc", "registerlevel().print(\"deep\"); registerlevel().runscript(\"self\");");
  const std::string update =
      "level.runscript(\"../secret\"); level.runscript(\"self\"); level.print(\"done\");"
      "if (level.mode == \"count\") { level.runscript(\"../n\" + level.rand(0, 1000000)); }";
  Play(LevelText("", update));
  log.lines.clear();
  level->Update();
  EXPECT_EQ(log.Count("refused level sub-script name '../secret'"), 1);
  EXPECT_EQ(Lines(log, "deep"), LevelBudget::kMaxSubscriptDepth);
  EXPECT_EQ(log.Count("nested too deep"), 1);
  EXPECT_EQ(Lines(log, "done"), 1);
  for (int i = 0; i < 3; ++i) level->Update();
  EXPECT_EQ(Lines(log, "ERROR: refused level sub-script name '../secret' from a level script (not logged again)"), 1);
  EXPECT_EQ(Lines(log, "ERROR: level sub-script 'self' refused: sub-scripts nested too deep (not logged again)"), 1);
  EXPECT_EQ(Lines(log, "deep"), 4 * LevelBudget::kMaxSubscriptDepth);
  EXPECT_EQ(Lines(log, "done"), 4);

  level->variables["mode"] = "count";
  for (int i = 0; i < 200; ++i) level->Update();
  EXPECT_EQ(log.Count("ERROR: refused level sub-script name '../n"), LevelBudget::kMostRefusalsSaid - 2);
  EXPECT_EQ(log.Count("keep being refused in new ways"), 1);

  Play(LevelText("", update));
  log.lines.clear();
  level->Update();
  EXPECT_EQ(log.Count("refused level sub-script name '../secret'"), 1);
}

// A loop that runs a new sub-script each time (a new name, or a new entry
// of one file) kept every one it compiled, thousands a frame: each new one
// pays for its file and text, a run reads only so many missing files, and a
// level keeps only so many sub-scripts, said once.
TEST_F(LevelScriptTest, ALoopOfNewSubscriptsKeepsOnlySoManyAndEndsWithinItsBudget) {
  // Entries e, ee, eee, ... as long as an entry's name may be.
  std::string intro = "var l = registerlevel(); l.print(\"intro\");\n";
  for (size_t i = 1; i <= LevelBudget::kMostEntryNameBytes; ++i) intro += std::string(i, 'e') + " = func() {};\n";
  roots.WriteData("levels/t/intro.mc", intro);
  const char* const loops[] = {
      "var i = 0; while (1) { level.runscript(\"nosuch\" + i); i = i + 1; }",
      "level.runscript(\"intro\"); var t = \"\"; while (1) { t = t + \"e\"; level.runscript(\"intro\", t); }",
  };
  for (const char* loop : loops) {
    WorldLog seen;
    Play(LevelText("", loop), "t/level.mc", {200000, int64_t{1} << 20});
    for (int frame = 0; frame < 20; ++frame) level->Update();
    EXPECT_LE(level->script->subscriptCache.size(), LevelBudget::kMostSubscripts) << loop;
    // The level's own file, then one file read per sub-script kept.
    EXPECT_LE(seen.Count("loading txt : "), static_cast<int>(LevelBudget::kMostSubscripts) + 1) << loop;
    EXPECT_EQ(seen.Count("different sub-scripts, the most a level may; it runs no new one (not logged again)"), 1)
        << loop;
  }
}

// runscript's entry was joined to the file's text and compiled with it,
// so a program passed as the entry escaped the file's size limit; and a
// compiled sub-script counted 8 bytes a byte of text when it takes about
// 160 (64 entries of a 64 KiB one: +676 MB). The entry is a name or
// nothing, and what is compiled counts at its size.
TEST_F(LevelScriptTest, ASubscriptsEntryIsANameAndWhatItCompilesCountsAtItsSize) {
  roots.WriteData("levels/t/intro.mc", "var l = registerlevel(); go = func() { l.print(\"go\"); };");
  const int64_t textBytes =
      static_cast<int64_t>(std::string("var l = registerlevel(); go = func() { l.print(\"go\"); };").size());
  const struct {
    const char* entry;
    bool runs;
  } rows[] = {
      {"", true}, {"go", true}, {"go_2", true}, {"go(); while (true) { }", false}, {"2go", false}, {"g\u00e9", false},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    const std::string entry = std::string(row.entry);
    const std::string call =
        entry.empty() ? "level.runscript(\"intro\");" : "level.runscript(\"intro\", \"" + entry + "\");";
    Play(LevelText("", call));
    const int64_t before = level->Allowance()->Kept();
    level->Update();
    EXPECT_EQ(level->script->subscriptCache.size(), row.runs ? 1u : 0u) << entry;
    EXPECT_EQ(seen.Count("is not a function's name"), row.runs ? 0 : 1) << entry;
    if (row.runs) {
      EXPECT_GE(level->Allowance()->Kept() - before, textBytes * LevelBudget::kCompiledBytesPerTextByte) << entry;
    }
  }
  WorldLog seen;
  Play(
      LevelText("", "level.runscript(\"intro\", \"" + std::string(LevelBudget::kMostEntryNameBytes + 1, 'e') + "\");"));
  level->Update();
  EXPECT_TRUE(level->script->subscriptCache.empty());
  EXPECT_EQ(seen.Count("is not a function's name"), 1);
}

// A sub-script the scanner cannot read is said once, not at every run of
// the update that calls it; the update goes on past it.
TEST_F(LevelScriptTest, AnUnreadableSubscriptIsSaidOnce) {
  roots.WriteData("levels/t/broken.mc", "registerlevel().print(\"open);");
  Play(LevelText("", "level.runscript(\"broken\"); level.print(\"after\");"));
  log.lines.clear();
  for (int i = 0; i < 3; ++i) level->Update();
  EXPECT_EQ(log.Count("ERROR: the level sub-script 't/broken' does not compile"), 1);
  EXPECT_EQ(Lines(log, "after"), 3);
}

// The parser's own lines name no file and come once per program: the
// player gets one ERROR line naming the file and the first bad line, once
// per load (a sub-script once, however often it runs).
TEST_F(LevelScriptTest, SyntaxErrorsAreOneErrorLineNamingTheFile) {
  roots.WriteData("levels/t/bad.mc", "registerlevel().print(\"sub\");\nx = ;\n");
  const struct {
    std::string text;
    std::string line;  // "" for none
  } cases[] = {
      {LevelText("", "level.runscript(\"intro\");"), ""},
      {LevelText("level.name = ;"), "'levels/t/level.mc' has 1 syntax error, the first at line 2;"},
      {LevelText("", "", "", "level.a = ; level.b = ;"),
       "'levels/t/level.mc' has 2 syntax errors, the first at line 3;"},
      {LevelText("") + "extra = func() {",
       "'levels/t/level.mc' has 2 syntax errors, the first at the end of the text;"},
      {LevelText("", "level.runscript(\"bad\");"), "'levels/t/bad.mc' has 1 syntax error, the first at line 2;"},
  };
  for (const auto& c : cases) {
    CapturedScriptOutput parser;
    WorldLog seen;
    Play(c.text);
    for (int i = 0; i < 3; ++i) level->Update();
    EXPECT_EQ(parser.lines.empty(), c.line.empty()) << c.text;
    EXPECT_EQ(seen.Count("syntax error"), c.line.empty() ? 0 : 1) << c.text;
    if (!c.line.empty()) {
      EXPECT_EQ(seen.Count("ERROR: the level script " + c.line), 1) << c.text;
    }
  }
}

TEST_F(LevelScriptTest, VariablesAreTextsAndNamedOnesReachTheLevelAndTheGame) {
  Play(LevelText("level.name = 5; level.coord_x = \"12\"; level.coord_y = 4; level.desc = \"d\";",
                 "level.score = 2; level.completed = 1; level.creature_x = 5; if (level.want == \"1\") { level.live = "
                 "1; } else { level.live = 0; }"
                 "level.seen_x = level.creature_x; level.seen_event = level.event_name; level.g = level.gravity;"
                 "level.unset = level.never_set;",
                 "level.got = level.event_name;"));
  EXPECT_EQ(level->name, "");
  EXPECT_EQ(level->dot->info.coord.x, 0.0f);
  EXPECT_EQ(level->dot->info.coord.y, 4.0f);
  EXPECT_EQ(level->dot->info.desc, "d");
  log.lines.clear();
  level->variables["want"] = "1";
  level->Update();
  // Only reading a missing variable is a fault; assigning a new one (which
  // reads it first) is not.
  EXPECT_EQ(log.Count("without it having been set!"), 1);
  EXPECT_EQ(log.Count("ERROR:  level trying to get variable never_set without it having been set!"), 1);
  EXPECT_EQ(level->variables["unset"], "");
  EXPECT_EQ(log.Count("set level var 'score' to '2.0'"), 1);
  EXPECT_EQ(level->variables["score"], "2.0");
  EXPECT_FALSE(level->IsComplete());
  EXPECT_EQ(level->variables["seen_x"], "120.0");
  EXPECT_EQ(level->variables["g"], "-2.0");
  level->variables["want"] = "0";
  level->RunScriptEvent("menu_play");
  EXPECT_EQ(level->variables["got"], "menu_play");
  level->Update();
  level->Update();
  EXPECT_EQ(host.liveCalls, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(level->variables["seen_event"], "menu_play");
  EXPECT_EQ(log.Count("Level script event: 'menu_play'"), 1);
  // Read by each update, a missing variable is said once: a level whose
  // initialize was stopped before setting one flooded the log every frame.
  EXPECT_EQ(log.Count("without it having been set!"), 1);
}

TEST_F(LevelScriptTest, GameVariablesWithoutAGameReadZeroAndWriteNothing) {
  World().levelHost = nullptr;
  Play(LevelText("level.a = level.live; level.b = level.gravity; level.live = 1; level.maximum_zoom = 3;"));
  EXPECT_EQ(level->variables["a"], "0.0");
  EXPECT_EQ(level->variables["b"], "0.0");
  EXPECT_EQ(log.Count("needs a game being played"), 4);
  World().levelHost = &host;
  host.hasDish = false;
  host.hasCreature = false;
  Play(
      LevelText("level.z = level.maximum_zoom; level.enable_waveforce = 1; level.c = level.creature_calories;"
                "level.creature_calories = 9;"));
  EXPECT_EQ(level->variables["z"], "0.0");
  EXPECT_EQ(level->variables["c"], "0.0");
  EXPECT_FALSE(host.waveForce);
  EXPECT_EQ(host.calories, 70.0f);
  EXPECT_EQ(log.Count("needs the game's dish"), 2);
  EXPECT_EQ(log.Count("Level setting creature's calories to: 9.0"), 1);
}

// A level handed a game of its own: its variables and its functions reach
// that one, not the game being played.
TEST_F(LevelScriptTest, ALevelReachesTheGameItIsHanded) {
  FakeLevelHost own;
  LevelHost* ownHost = &own;
  roots.WriteData("levels/t/level.mc",
                  LevelText("level.live = 1; level.toggle_live(); level.hide_pattern_window(); level.a = level.live;"));
  EmptyAssetCaches();
  Level mine(
      LevelReads{.objects = TestServices::Objects(), .host = ownHost, .worldMap = World().worldMap, .pulses = {}});
  mine.InitFromScript("t/level.mc");
  EXPECT_EQ(own.liveCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(own.patternWindowHidden, 1);
  EXPECT_EQ(mine.variables["a"], "0.0");
  EXPECT_TRUE(host.liveCalls.empty());
  EXPECT_EQ(host.patternWindowHidden, 0);
}

TEST_F(LevelScriptTest, YieldInUpdateResumesNextFrameAndLoadingRunsInitializeOnce) {
  Play(
      LevelText("", "level.print(\"first\"); yield; level.print(\"second\");", "", "level.print(\"initialize ran\");"));
  level->RunScriptEvent(Level::kInitialize, "");
  EXPECT_EQ(log.Count("ERROR: only updateloading() should call the initialize script!"), 1);
  for (int i = 0; i < 11; ++i) {
    EXPECT_FALSE(level->Loaded());
    level->UpdateLoading();
  }
  EXPECT_TRUE(level->Loaded());
  EXPECT_EQ(Lines(log, "initialize ran"), 1);
  log.lines.clear();
  level->Update();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first"}));
  level->Update();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first", "second"}));
}

// A level whose update counts the turns of a loop without end in `n` (a
// global of the update program) over the texts s (1,000 characters) and t.
std::string LoopLevel(const std::string& body) {
  return "var level = registerlevel(); var n = 0; var s = \"s\" * 1000; var t = \"\";\n"
         "var keep = []; var o = {};\n"
         "setinfo = func() {}; initialize = func() {}; event = func() {};\n"
         "update = func() { while (true) { " +
         body + " n = n + 1; } };\n";
}

// What a level keeps from frame to frame has one allowance: what its
// scripts hold (texts, arrays, tables, the names of their keys) and what
// its calls make the game keep (+1.5 GB in 16 s, before). Past it the run
// stops with one line, or the call is refused with one line; the level
// goes on, and what it keeps stays within the allowance.
TEST_F(LevelScriptTest, WhatALevelKeepsStaysWithinItsAllowance) {
  constexpr int64_t kAllowance = int64_t{256} << 10;
  // A sub-script of about 22 kB with the entries e, ee, eee, ...: each
  // entry of it compiled is kept, most of the allowance.
  std::string big = "var l = registerlevel();\n";
  for (int i = 0; i < 2000; ++i) big += "var a = 1;\n";
  for (int i = 1; i <= 20; ++i) big += std::string(i, 'e') + " = func() {};\n";
  roots.WriteData("levels/t/big.mc", big);
  const std::string allowance = std::to_string(kAllowance) + " bytes";
  const std::string kStopped = "Kept more than the allowance of " + allowance + " (not logged again)";
  const std::string kRefused = "keeps all it may (" + allowance + "); refused level.";
  const struct {
    const char* what;
    const char* body;
    std::string line;  // said once over the frames
  } rows[] = {
      {"new long texts kept", "keep.push(s + n);", kStopped},
      {"numbers kept", "keep.push(0);", kStopped},
      {"a new number key each time", "o[n] = 0;", kStopped},
      {"a new long key each time", "o[s + level.rand(0, 1000000000)] = 0;", kStopped},
      {"flags", "level.enable(\"f\" + n);", kRefused},
      {"unlocks", "level.unlock_on_win(\"x\" + n);", "levels, each named in at most"},
      {"next levels", "level.next_level(\"x\" + n);", "levels, each named in at most"},
      {"timers", "level.timer_create(\"t\" + n, 5);", "timers, the most a level may; it makes no more"},
      {"a level variable that grows", "level.v = level.v + s;", "refused level variables"},
      {"compiled sub-scripts", "t = t + \"e\"; level.runscript(\"big\", t);", kRefused},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    Play(LoopLevel(row.body), "t/level.mc", {.statements = 300000, .build = int64_t{256} << 20, .kept = kAllowance});
    for (int frame = 0; frame < 2; ++frame) level->Update();
    ASSERT_NE(level->Allowance(), nullptr);
    // The statement that passes it may at most double an array.
    EXPECT_LE(level->Allowance()->Kept(), 2 * kAllowance) << row.what;
    EXPECT_EQ(seen.Count(row.line), 1) << row.what;
  }
}

}  // namespace
