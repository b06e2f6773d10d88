// The undo stack: recording, undo and redo with the restore skip, the
// maximum, and the step file written atomically.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>

#include "app/AppTestSupport.h"
#include "app/files/Assets.h"
#include "support/TempFolders.h"
#include "app/UndoStack.h"

namespace {

using nlohmann::ordered_json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Design n as a step: a tiny document that names it.
ordered_json Design(int n) { return ordered_json::array({n, "design"}); }
int NumberOf(const UndoStack::Step& step) { return step ? (*step)[0].get<int>() : -1; }

// Runs a script over a stack: "a" records the next design (1, 2, 3, ...),
// "u" undoes, "r" redoes, "d" drops the undone steps. Each undo or redo
// gives the design it returned ("-" for none); each record gives "+".
std::string RunScript(UndoStack& stack, const std::string& script) {
  std::string out;
  int next = 1;
  for (char op : script) {
    if (!out.empty()) out += ' ';
    switch (op) {
      case 'a':
        stack.AddStep(Design(next++));
        out += '+';
        break;
      case 'u':
      case 'r': {
        const UndoStack::Step step = op == 'u' ? stack.Undo() : stack.Redo();
        out += step ? std::to_string(NumberOf(step)) : "-";
        break;
      }
      case 'd':
        stack.DropUndoneSteps();
        out += 'd';
        break;
    }
  }
  return out;
}

std::vector<int> Numbers(const UndoStack& stack) {
  std::vector<int> numbers;
  for (int i = 0; i < stack.Count(); ++i) numbers.push_back(NumberOf(stack.At(i)));
  return numbers;
}

TEST(UndoStack, EdgeCases) {
  struct Row {
    const char* script;
    const char* results;
    std::vector<int> steps;  // newest first
    int depth;
    bool canUndo, canRedo, restoring;
  };
  const Row rows[] = {
      {"", "", {}, 0, false, false, false},
      {"au", "+ -", {1}, 0, false, false, false},  // one step: the oldest is never left
      {"aaauuu", "+ + + 2 1 -", {3, 2, 1}, 2, false, true, true},
      {"aaauur", "+ + + 2 1 2", {3, 2, 1}, 1, true, true, true},
      {"aaar", "+ + + -", {3, 2, 1}, 0, true, false, false},
      // The design rebuilt after an undo comes back once and is skipped;
      // the next record forgets what was undone.
      {"aaaua", "+ + + 2 +", {3, 2, 1}, 1, true, true, false},
      {"aaauaa", "+ + + 2 + +", {5, 2, 1}, 0, true, false, false},
      {"aaauaar", "+ + + 2 + + -", {5, 2, 1}, 0, true, false, false},
      // Taking back the adopted step after a live run: the next edit records.
      {"aaaudaa", "+ + + 2 d + +", {5, 4, 2, 1}, 0, true, false, false},
      {"aaauuda", "+ + + 2 1 d +", {4, 1}, 0, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    UndoStack stack;
    EXPECT_EQ(RunScript(stack, row.script), row.results);
    EXPECT_EQ(Numbers(stack), row.steps);
    EXPECT_EQ(stack.Depth(), row.depth);
    EXPECT_EQ(stack.CanUndo(), row.canUndo);
    EXPECT_EQ(stack.CanRedo(), row.canRedo);
    EXPECT_EQ(stack.Restoring(), row.restoring);
  }
}

TEST(UndoStack, LogsRecordsAndUndoesOnly) {
  LogCapture log;
  UndoStack stack;
  RunScript(stack, "aaauuur");
  EXPECT_THAT(log.lines,
              ElementsAre("adding step, new total : 1", "adding step, new total : 2", "adding step, new total : 3",
                          "getting undo step 1 out of len 3", "getting undo step 2 out of len 3"));
}

TEST(UndoStack, FailedRestoreRecordsTheNextStep) {
  UndoStack stack;
  RunScript(stack, "aaau");
  stack.CancelRestore();
  stack.AddStep(Design(9));
  EXPECT_THAT(Numbers(stack), ElementsAre(9, 2, 1));
}

TEST(UndoStack, StepsAreSharedNotCopied) {
  UndoStack stack;
  auto step = std::make_shared<const ordered_json>(Design(1));
  stack.AddStep(step);
  stack.AddStep(Design(2));
  EXPECT_EQ(stack.Undo().get(), step.get());
}

TEST(UndoStack, MaximumSteps) {
  struct Row {
    double maximum;
    int held;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Row& row : {Row{25, 24}, Row{2, 1}, Row{1, 0}, Row{0, 0}, Row{-5, 0}, Row{nan, 0}, Row{2.9, 1}}) {
    SCOPED_TRACE(row.maximum);
    LogCapture log;
    UndoStack stack;
    if (row.maximum != UndoStack::kDefaultMaxSteps) stack.SetMaxSteps(row.maximum);
    for (int i = 1; i <= 30; ++i) stack.AddStep(Design(i));
    EXPECT_EQ(stack.Count(), row.held);
    EXPECT_EQ(log.lines.back(), "adding step, new total : " + std::to_string(row.held));
    if (row.held > 0) {
      EXPECT_EQ(NumberOf(stack.At(0)), 30);
      EXPECT_EQ(NumberOf(stack.At(row.held - 1)), 31 - row.held);
    }
    EXPECT_EQ(stack.CanUndo(), row.held > 1);
    EXPECT_EQ(stack.Undo() != nullptr, row.held > 1);
  }
}

class UndoStackFile : public ::testing::Test {
 protected:
  std::string Path() const { return roots.User() + "logs/autosaved_creature.json"; }
  std::string OnDisc() const { return ReadFile(Path()); }
  std::vector<std::string> LogsFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(roots.User() + "logs")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  TempRoots roots;
  UndoStack stack;
};

TEST_F(UndoStackFile, HoldsTheLastRecordedStepOnly) {
  UseCreatureAutosave(stack, nullptr);  // no settings: on
  ASSERT_EQ(stack.StepFilePath(), Path());
  ASSERT_TRUE(stack.HasStepFile());
  RunScript(stack, "aaa");
  EXPECT_EQ(OnDisc(), R"([3,"design"])");
  EXPECT_EQ(stack.ReadStepFile(), R"([3,"design"])");
  RunScript(stack, "uur");  // undo and redo hand out designs but write nothing
  EXPECT_EQ(stack.ReadStepFile(), R"([3,"design"])");
  // The rebuilt design coming back is not recorded, but it is the design
  // now: a restart must not bring back the one undone.
  stack.AddStep(Design(7));
  EXPECT_EQ(stack.ReadStepFile(), R"([7,"design"])");
  EXPECT_EQ(stack.Count(), 3);
  stack.AddStep(Design(8));
  EXPECT_EQ(stack.ReadStepFile(), R"([8,"design"])");
  // Read to a cap: a larger file is not read at all.
  EXPECT_EQ(stack.ReadStepFile(12).text, R"([8,"design"])");
  EXPECT_TRUE(stack.ReadStepFile(11).tooLarge);
  EXPECT_FALSE(stack.ReadStepFile(11).text);
  EXPECT_TRUE(stack.ClearStepFile());
  EXPECT_EQ(OnDisc(), "");
  EXPECT_EQ(stack.ReadStepFile(), "");
  EXPECT_THAT(LogsFolder(), ElementsAre("autosaved_creature.json"));
}

// A step file that did not load goes aside under a stamped name before the
// next step replaces it, never over one kept earlier in the same minute.
TEST_F(UndoStackFile, KeepsAFileAsideUnderAFreeStampedName) {
  const std::string logs = roots.User() + "logs/";
  const std::string stamp = "2026-12-16_905";
  stack.SetStepFile(Path(), true);
  roots.WriteUser("logs/autosaved_creature.json", "[1, {");
  EXPECT_EQ(stack.ReadStepFile(), "[1, {");
  EXPECT_EQ(stack.KeepStepFileAside(stamp), logs + "autosaved_creature_2026-12-16_905.json");
  EXPECT_EQ(stack.ReadStepFile(), "");
  roots.WriteUser("logs/autosaved_creature.json", "[2, {");
  EXPECT_EQ(stack.KeepStepFileAside(stamp), logs + "autosaved_creature_2026-12-16_905_2.json");
  EXPECT_EQ(stack.KeepStepFileAside(stamp), "");  // nothing left to keep
  RunScript(stack, "a");
  EXPECT_EQ(OnDisc(), R"([1,"design"])");
  EXPECT_EQ(ReadFile(logs + "autosaved_creature_2026-12-16_905.json"), "[1, {");
  EXPECT_EQ(ReadFile(logs + "autosaved_creature_2026-12-16_905_2.json"), "[2, {");
  // Switched off, no step replaces the file: it stays where it is.
  stack.SetStepFile(Path(), false);
  EXPECT_EQ(stack.KeepStepFileAside(stamp), "");
  EXPECT_EQ(OnDisc(), R"([1,"design"])");
  EXPECT_THAT(LogsFolder(), UnorderedElementsAre("autosaved_creature.json", "autosaved_creature_2026-12-16_905.json",
                                                 "autosaved_creature_2026-12-16_905_2.json"));
}

TEST_F(UndoStackFile, SwitchedOffOrWithoutPathWritesNothingButStillReads) {
  roots.WriteUser("logs/autosaved_creature.json", "[1]");
  for (const auto& [path, on] : {std::pair{Path(), false}, std::pair{std::string(), true}}) {
    stack.SetStepFile(path, on);
    EXPECT_FALSE(stack.HasStepFile());
    EXPECT_FALSE(stack.WriteStepFile(Design(5)));
    EXPECT_FALSE(stack.ClearStepFile());
    RunScript(stack, "a");
    EXPECT_EQ(OnDisc(), "[1]");
    EXPECT_EQ(stack.ReadStepFile(), path.empty() ? "" : "[1]");
  }
}

TEST_F(UndoStackFile, FailedWriteKeepsTheOldFileAndTheStep) {
  stack.SetStepFile(Path(), true);
  RunScript(stack, "a");
  LogCapture log;
  // A file-size limit fails the write part-way, even for root.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  stack.AddStep(Design(2));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(OnDisc(), R"([1,"design"])");
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_THAT(LogsFolder(), ElementsAre("autosaved_creature.json"));
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) { return line.rfind("ERROR", 0) == 0; }),
            1);
  // The line says why.
  EXPECT_THAT(log.lines, Contains("ERROR: could not write the step file '" + Path() +
                                  "' (cannot write: File too large); it keeps its last design"));
}

TEST_F(UndoStackFile, ReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  stack.SetStepFile(Path(), true);
  RunScript(stack, "a");
  ASSERT_EQ(chmod((roots.User() + "logs").c_str(), 0555), 0);
  EXPECT_FALSE(stack.WriteStepFile(Design(2)));
  chmod((roots.User() + "logs").c_str(), 0755);
  EXPECT_EQ(OnDisc(), R"([1,"design"])");
  EXPECT_THAT(LogsFolder(), ElementsAre("autosaved_creature.json"));
}

}  // namespace
