#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/TestServices.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Log.h"
#include "app/files/PrintLogger.h"
#include "app/files/UserData.h"
#include "app/SharedObjects.h"
#include "platform/ConsolePrint.h"
#include "platform/Fatal.h"
#include "platform/PlatformState.h"
#include "platform/files/Files.h"
#include "AppTestSupport.h"

namespace {

using testing::ElementsAre;
namespace fs = std::filesystem;

// A temporary user-data root, a fixed local time, no logger to begin with.
class RunLogTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    SetLocalTimeSource([this] { return now; });
    InitUserDataRoot(folder.Path() + "internal");
    logs = Files::UserRoot() + "logs/";
  }

  TempFolder folder;
  std::string logs;
  LocalDateTime now{2020, 5, 7, 9, 5, 30};
  std::unique_ptr<PrintLogger> logger;
};

TEST(DateStamp, Forms) {
  struct Case {
    LocalDateTime time;
    const char* stamp;
  };
  const Case cases[] = {
      {{2020, 5, 7, 9, 5, 59}, "2020-5-7_905"},
      {{2021, 11, 14, 23, 41, 0}, "2021-11-14_2341"},
      {{2022, 1, 1, 0, 7, 0}, "2022-1-1_007"},
      {{2022, 12, 31, 10, 0, 0}, "2022-12-31_1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateStampOf(c.time), c.stamp);
}

TEST_F(RunLogTest, FirstStartMakesTheFoldersAndAnEmptyRunLog) {
  EXPECT_EQ(Files::UserRoot(), folder.Path() + "internal/");
  EXPECT_EQ(UserDataPath("settings.csv"), folder.Path() + "internal/settings.csv");
  EXPECT_THAT(FileNames(Files::UserRoot()), ElementsAre("creatures", "levels", "logs", "recordings"));
  EXPECT_FALSE(Shared().logger);
  logger = PrintLogger::RotateCrashLog(true, UserDataPath("logs/"));
  ASSERT_TRUE(Shared().logger);
  EXPECT_TRUE(Shared().logger->isOn);
  EXPECT_TRUE(Shared().logger->isReady);
  EXPECT_EQ(Shared().logger->keptName, "");
  EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt"));
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "");
}

TEST_F(RunLogTest, RootIsFoundBesideTheWorkingFolder) {
  fs::path saved = fs::current_path();
  fs::create_directory(folder.Path() + "game");
  fs::current_path(folder.Path() + "game");
  InitUserDataRoot();
  fs::path game = fs::current_path();
  fs::current_path(saved);
  EXPECT_EQ(Files::UserRoot(), (game / "internal").generic_string() + "/");
  EXPECT_EQ(Files::UserRoot().find("/./"), std::string::npos);
  EXPECT_THAT(FileNames(Files::UserRoot()), ElementsAre("creatures", "levels", "logs", "recordings"));
}

TEST_F(RunLogTest, GamePrintGoesToConsoleAndRunLog) {
  testing::internal::CaptureStdout();
  Log("before the logger");  // console only
  logger = PrintLogger::RotateCrashLog(true, logs);
  Log("");
  Log("abc");
  Log("d e");
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "| before the logger\n| abc\n| d e\n");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "abc\r\nd e\r\n");

  logger = PrintLogger::RotateCrashLog(false, logs);
  Log("lf");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "lf\n");
}

// Names, file names and script text from outside reach the print inside
// messages: each message stays one line of console and run log, and no
// control character reaches a terminal; any other text is kept as it is.
TEST_F(RunLogTest, ControlCharactersArePrintedAsEscapes) {
  const struct {
    const char* message;
    const char* printed;
  } cases[] = {
      {"loading fish\n| ERROR: forged", "loading fish\\n| ERROR: forged"},
      {"name \x1b]0;title\x07 \x1b[2J", "name \\x1B]0;title\\x07 \\x1B[2J"},
      {"a\r\tb\x7f\x01", "a\\r\tb\\x7F\\x01"},
      {"c1 \xc2\x9b"
       "31m \xc2\x85",
       "c1 \\u009B31m \\u0085"},
      {"Fl\xc3\xb6ssel \xe5\x90\x8d\xe5\x89\x8d \xf0\x9f\x90\x9f \xc2\xa0\\n",
       "Fl\xc3\xb6ssel \xe5\x90\x8d\xe5\x89\x8d \xf0\x9f\x90\x9f \xc2\xa0\\n"},
  };
  logger = PrintLogger::RotateCrashLog(true, logs);
  std::string console, file;
  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    Log(c.message);
    console += "| " + std::string(c.printed) + "\n";
    file += std::string(c.printed) + "\r\n";
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), console);
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), file);
  // The fatal path's line too.
  EXPECT_EXIT(Fatal("ERROR: in 'x\r\nforged'"), testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), file + "ERROR: in 'x\\r\\nforged'\r\n");
}

TEST_F(RunLogTest, ErrorIfPrintsOnlyWhenTheConditionHolds) {
  LogCapture log;
  EXPECT_FALSE(ErrorIf(false, "quiet"));
  EXPECT_TRUE(ErrorIf(true, "loud"));
  EXPECT_THAT(log.lines, ElementsAre("ERROR: loud"));
}

TEST_F(RunLogTest, AFaultLimitLetsTheFirstFaultsThroughAndCountsTheRest) {
  LogCapture log;
  {
    LogFaultLimit limit(2, "the file");
    LogFaultLimit inner(5, "a part");  // the outer one counts
    for (const char* line : {"ERROR: a", "note", "FAILED b", "UNKNOWN c", "ERROR: d", "done"}) Log(line);
  }
  Log("ERROR: after");
  EXPECT_THAT(log.lines, ElementsAre("ERROR: a", "note", "FAILED b", "done",
                                     "ERROR: 2 more faults of the file were not shown", "ERROR: after"));
  // None hidden, nothing more said.
  log.lines.clear();
  {
    LogFaultLimit limit(2, "the file");
    Log("ERROR: one");
  }
  EXPECT_THAT(log.lines, ElementsAre("ERROR: one"));
}

// A budget is shared by the limits made on it (a creature's frames): its
// lines are shown over all of them, the hiding said once; LogFault's lines
// count whatever their words, and outside a limit print as any other.
TEST_F(RunLogTest, AFaultBudgetLastsOverItsLimitsAndSaysOnceThatItHides) {
  LogCapture log;
  LogFaultBudget budget{"creature", 3};
  const std::string name = "eel\nfake line";
  for (int frame = 0; frame < 5; ++frame) {
    const LogFaultLimit limit(budget, name);
    LogFault("bad " + std::to_string(frame));
    Log("note");
  }
  LogFault("outside");
  EXPECT_THAT(log.lines,
              ElementsAre("bad 0", "note", "bad 1", "note", "bad 2", "note", "note",
                          "ERROR: creature 'eel?fake line' made more faults than are shown; the rest are not "
                          "shown",
                          "note", "outside"));
}

TEST_F(RunLogTest, LeftOverRunLogIsKeptAsCrashLogWithoutOverwriting) {
  WriteFile(logs + "crashlog.txt", "first crash\r\n");
  logger = PrintLogger::RotateCrashLog(true, logs);
  EXPECT_EQ(Shared().logger->keptName, "crashlog_2020-5-7_905.txt");
  Log("second run");
  // The second run dies too, in the same minute.
  logger = PrintLogger::RotateCrashLog(true, logs);
  EXPECT_EQ(Shared().logger->keptName, "crashlog_2020-5-7_905_2.txt");
  EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt", "crashlog_2020-5-7_905.txt", "crashlog_2020-5-7_905_2.txt"));
  EXPECT_EQ(ReadFile(logs + "crashlog_2020-5-7_905.txt"), "first crash\r\n");
  EXPECT_EQ(ReadFile(logs + "crashlog_2020-5-7_905_2.txt"), "second run\r\n");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "");
}

TEST_F(RunLogTest, GracefulEndArchivesTheRunLog) {
  logger = PrintLogger::RotateCrashLog(true, logs);
  Log("played");
  PrintLogger::ArchiveLog();
  EXPECT_THAT(FileNames(logs), ElementsAre("log_2020_5_7_905.txt"));
  EXPECT_EQ(ReadFile(logs + "log_2020_5_7_905.txt"), "played\r\n");
  // A second graceful run in the same minute keeps the first archive.
  logger = PrintLogger::RotateCrashLog(true, logs);
  Log("again");
  PrintLogger::ArchiveLog();
  EXPECT_THAT(FileNames(logs), ElementsAre("log_2020_5_7_905.txt", "log_2020_5_7_905_2.txt"));
  EXPECT_EQ(ReadFile(logs + "log_2020_5_7_905_2.txt"), "again\r\n");
  // Lines after the archive start a new run log.
  Log("late line");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "late line\r\n");
}

// Each kept run log may be as large as the cap: at start only the newest
// few of each kind stay, whatever else is in the folder.
TEST_F(RunLogTest, OnlyTheNewestArchivesAndCrashLogsAreKept) {
  const struct {
    const char* prefix;
    bool graceful;
  } rows[] = {{"log_2020_5_7_9", true}, {"crashlog_2020-5-7_9", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.prefix);
    fs::remove_all(logs);
    fs::create_directories(logs);
    WriteFile(logs + "notes.txt", "mine");
    constexpr int kRuns = PrintLogger::kKeptArchives + 5;
    for (int run = 0; run < kRuns; ++run) {
      now.minute = 10 + run;
      logger = PrintLogger::RotateCrashLog(true, logs);
      Log("run " + std::to_string(run));
      if (row.graceful) PrintLogger::ArchiveLog();
    }
    now.minute = 10 + kRuns;
    logger = PrintLogger::RotateCrashLog(true, logs);
    std::vector<std::string> expected{"crashlog.txt", "notes.txt"};
    for (int run = kRuns - PrintLogger::kKeptArchives; run < kRuns; ++run)
      expected.push_back(row.prefix + std::to_string(10 + run + (row.graceful ? 0 : 1)) + ".txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(logs), expected);
  }
}

TEST_F(RunLogTest, LoggingSwitchedOff) {
  logger = PrintLogger::RotateCrashLog(true, logs);
  Shared().logger->isOn = false;
  Log("not in the file");
  PrintLogger::ArchiveLog();
  EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt"));
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "");
  logger = PrintLogger::RotateCrashLog(true, logs);
  EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt", "crashlog_2020-5-7_905.txt"));
  EXPECT_EQ(ReadFile(logs + "crashlog_2020-5-7_905.txt"), "");
}

TEST_F(RunLogTest, ALogIsDeletedOnlyAfterItsCopySucceeded) {
  // A file-size limit makes the copy fail part-way.
  WriteFile(logs + "crashlog.txt", "precious\r\n");
  LogCapture log;
  {
    ScopedFileSizeLimit limit(4);
    logger = PrintLogger::RotateCrashLog(true, logs);
  }
  EXPECT_FALSE(Shared().logger->isOn);
  EXPECT_EQ(Shared().logger->keptName, "");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "precious\r\n");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("ERROR: ", 0), 0u);
  Log("not appended");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "precious\r\n");

  // The same for the archive at a graceful end.
  fs::remove(logs + "crashlog.txt");
  logger = PrintLogger::RotateCrashLog(true, logs);
  Log("run");
  {
    ScopedFileSizeLimit limit(2);
    PrintLogger::ArchiveLog();
  }
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "run\r\n");
  EXPECT_FALSE(fs::exists(logs + "log_2020_5_7_905.txt"));
}

TEST_F(RunLogTest, RunLogThatCannotBeCreatedTurnsTheFileLogOff) {
  WriteFile(folder.Path() + "afile", "x");
  LogCapture log;
  logger = PrintLogger::RotateCrashLog(true, folder.Path() + "afile/logs/");
  EXPECT_FALSE(Shared().logger->isOn);
  EXPECT_FALSE(Shared().logger->isReady);
  EXPECT_THAT(log.lines, ElementsAre("ERROR: could not make the run log '" + folder.Path() +
                                     "afile/logs/crashlog.txt' (Not a directory); the run log is off for this run"));
  Log("console only");  // must not fail
}

TEST_F(RunLogTest, ARunKilledWhileItArchivedLeftNoCrash) {
  const struct {
    const char* what;
    const char* runLog;
    const char* archive;
    const char* kept;
  } cases[] = {
      // Killed after the archive's copy, before the run log went.
      {"archived", "played\r\n~~ grace\r\n", "played\r\n~~ grace\r\n", ""},
      // A run log that differs from every archive is a crash.
      {"crashed later", "played\r\n~~ grace\r\nlate\r\n", "played\r\n~~ grace\r\n", "crashlog_2020-5-7_905.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(logs);
    fs::create_directories(logs);
    WriteFile(logs + "log_2020_5_7_904.txt", "an older run\r\n");
    WriteFile(logs + "log_2020_5_7_905.txt", c.archive);
    WriteFile(logs + "crashlog.txt", c.runLog);
    logger = PrintLogger::RotateCrashLog(true, logs);
    EXPECT_EQ(Shared().logger->keptName, c.kept);
    EXPECT_TRUE(Shared().logger->isReady);
    EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "");
    EXPECT_EQ(ReadFile(logs + "log_2020_5_7_905.txt"), c.archive);
  }
}

// A run killed after it had saved everything and printed the graceful
// end's line, before its log was archived, ended well: the next start
// archives that log rather than keep it as a crash.
TEST_F(RunLogTest, ARunKilledAfterItsGracefulEndLineIsArchivedNotKeptAsACrash) {
  const std::string grace = kGracefulEndLine;
  const struct {
    const char* what;
    std::string runLog;
    bool endedWell;
  } cases[] = {
      {"CR LF", "played\r\nsaved\r\n" + grace + "\r\n", true},
      {"LF", "played\n" + grace + "\n", true},
      {"the only line", grace + "\r\n", true},
      {"a line after it", "played\r\n" + grace + "\r\nERROR: late\r\n", false},
      {"cut short", "played\r\n" + grace.substr(0, 10), false},
      {"no end line", "played\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(logs);
    fs::create_directories(logs);
    WriteFile(logs + "crashlog.txt", c.runLog);
    logger = PrintLogger::RotateCrashLog(true, logs);
    EXPECT_TRUE(Shared().logger->isReady);
    EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "");
    if (c.endedWell) {
      EXPECT_EQ(Shared().logger->keptName, "");
      EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt", "log_2020_5_7_905.txt"));
      EXPECT_EQ(ReadFile(logs + "log_2020_5_7_905.txt"), c.runLog);
    } else {
      EXPECT_EQ(Shared().logger->keptName, "crashlog_2020-5-7_905.txt");
      EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt", "crashlog_2020-5-7_905.txt"));
    }
  }
}

// A runaway that prints without end fills the run log up to its cap and no
// further, with one line that says so; the console keeps every line, and
// the fatal path's message and the graceful end still reach the file.
TEST_F(RunLogTest, TheRunLogStopsGrowingAtItsCapWithOneLine) {
  logger = PrintLogger::RotateCrashLog(false, logs);
  logger->capBytes = 50;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 20; ++i) Log("line " + std::to_string(i));  // 7 bytes each, 8 from line 10
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 20u * 9u + 10u);
  const std::string capped =
      "line 0\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\n"
      "ERROR: the run log reached its cap of 50 bytes; later lines are on the console only\n";
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), capped);
  Log(kGracefulEndLine);
  EXPECT_EXIT(Fatal("last words"), testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), capped + kGracefulEndLine + "\nlast words\n");
}

// The console has a cap of its own: a runaway printing without end, through
// the game print or the plain console print (a level's print loop wrote
// gigabytes), stops at it with one line that says so; the run log goes on
// to its own cap, and the fatal path's message still reaches the console.
TEST_F(RunLogTest, TheConsoleStopsAtItsCapWithOneLine) {
  logger = PrintLogger::RotateCrashLog(false, logs);
  PlatformState::Console& console = PlatformState::Current().console;
  console.capBytes = console.written + 40;  // 40 more bytes
  testing::internal::CaptureStdout();
  for (int i = 0; i < 4; ++i) {
    Log("log " + std::to_string(i));             // 8 bytes
    ConsolePrint("plain " + std::to_string(i));  // 8 bytes
  }
  EXPECT_EXIT(Fatal("last words"), testing::ExitedWithCode(255), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "| log 0\nplain 0\n| log 1\nplain 1\n| log 2\n"
            "ERROR: the console reached its cap of " +
                std::to_string(console.capBytes) + " bytes; later lines are not printed to it\nlast words\n");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "log 0\nlog 1\nlog 2\nlog 3\nlast words\n");
}

// A line the disc cannot take (here a file-size limit, as a full disc) is
// left out whole, never half; the first of a run of them is said on
// standard error with the reason, and the next line that can be written
// says how many are missing. A copy that cannot be made whole is not kept.
TEST_F(RunLogTest, LinesThatCannotBeWrittenAreSaidWithTheReason) {
  logger = PrintLogger::RotateCrashLog(false, logs);
  const std::string fits(200, 'a');
  Log(fits);
  testing::internal::CaptureStderr();
  {
    // The captured standard error is a file too: the limit leaves it room.
    ScopedFileSizeLimit limit(205);
    Log("does not fit");
    Log("nor this");
    Log("x");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "ERROR: could not write to the run log '" + logs +
                      "crashlog.txt' (cannot write: File too large); lines are missing from it\n");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), fits + "\n");
  Log("again");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"),
            fits + "\nERROR: 3 line(s) before this one could not be written to the run log\nagain\n");

  // The archive cannot be written whole: the run log stays, and says why.
  LogCapture log;
  {
    ScopedFileSizeLimit limit(20);
    PrintLogger::ArchiveLog();
  }
  EXPECT_THAT(FileNames(logs), ElementsAre("crashlog.txt"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "ERROR: could not archive the run log as log_2020_5_7_905.txt (cannot write: File too large); "
            "it stays as crashlog.txt");
}

TEST_F(RunLogTest, UserDataThatCannotBeMadeIsReportedAndStaleTemporariesGo) {
  WriteFile(folder.Path() + "afile", "x");
  LogCapture log;
  InitUserDataRoot(folder.Path() + "afile/internal");
  EXPECT_THAT(log.lines, ElementsAre(" %%% saving user data to : " + folder.Path() + "afile/internal/",
                                     "ERROR: could not create the user-data folder '" + folder.Path() +
                                         "afile/internal/' (Not a directory)"));

  // A save killed before its rename left a temporary beside its target.
  InitUserDataRoot(folder.Path() + "internal");
  WriteFile(Files::UserRoot() + "creatures/.save-a1B2c3", "half a design");
  WriteFile(Files::UserRoot() + "creatures/fish.json", "[]");
  // A recording still running at a crash: what it holds is kept, marked.
  WriteFile(Files::UserRoot() + "recordings/.recording-d4E5f6", "time (sec),\r\n0.0,\r\n");
  log.lines.clear();
  InitUserDataRoot(folder.Path() + "internal");
  EXPECT_THAT(FileNames(Files::UserRoot() + "creatures"), ElementsAre("fish.json"));
  EXPECT_THAT(FileNames(Files::UserRoot() + "recordings"), ElementsAre("incomplete_recording.csv"));
  EXPECT_EQ(ReadFile(Files::UserRoot() + "recordings/incomplete_recording.csv"), "time (sec),\r\n0.0,\r\n");
  EXPECT_THAT(log.lines, ElementsAre(" %%% saving user data to : " + folder.Path() + "internal/",
                                     "kept a recording an earlier run left unfinished as '" + Files::UserRoot() +
                                         "recordings/incomplete_recording.csv'",
                                     "removed 1 temporary file(s) left by an earlier run"));
}

TEST_F(RunLogTest, MissingLogsFolderIsCreated) {
  fs::remove_all(logs);
  logger = PrintLogger::RotateCrashLog(true, logs);
  EXPECT_TRUE(Shared().logger->isReady);
  EXPECT_TRUE(fs::is_regular_file(logs + "crashlog.txt"));
}

TEST_F(RunLogTest, FatalMessageEndsUpInTheRunLog) {
  logger = PrintLogger::RotateCrashLog(true, logs);
  Log("last words");
  EXPECT_EXIT(Fatal("App has already been created"), testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(logs + "crashlog.txt"), "last words\r\nApp has already been created\r\n");
}

}  // namespace
