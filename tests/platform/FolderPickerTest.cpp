/*
 * Tests the folder dialog without opening one, by putting fake chooser scripts where the real
 * programs would be found. The fixture points PATH at a folder of its own; each fake records the
 * arguments it was given, prints a preset answer and exits with a preset code. A test can thus
 * compare the command line sent, the path returned, the messages logged and how often the after
 * hook ran.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/FolderPicker.h"
#include "platform/PlatformState.h"

namespace {

namespace fs = std::filesystem;

// A folder of fake choosers put first on PATH; each fake writes its
// arguments, one per line, to args.txt and answers as told.
class FolderPickerTest : public ::testing::Test {
 protected:
  PlatformState platform;  // the sink and hook set here go with it
  void SetUp() override {
    bin = fs::temp_directory_path() / ("picker_" + std::to_string(::getpid()));
    fs::create_directories(bin);
    // Copied at once, since the setenv below may invalidate the pointer; an unset PATH is kept as
    // an empty string.
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);  // only our fakes can be found
    FolderPicker::SetLogSink([this](const std::string& m) { log.push_back(m); });
    FolderPicker::SetAfterHook([this] { ++afterCalls; });
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(bin);
  }
  void Fake(const std::string& name, const std::string& answer, int code) {
    const fs::path file = bin / name;
    // The script needs only what the shell has built in, as PATH leads to no other programs. The
    // answer stands in single quotes, so it must not contain one.
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (bin / "args.txt").string() << "'\nprintf '%s\\n' '" << answer << "'\nexit " << code << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  std::vector<std::string> Args() const {
    std::ifstream in(bin / "args.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  fs::path bin;
  std::string oldPath;
  std::vector<std::string> log;
  int afterCalls = 0;
};

TEST_F(FolderPickerTest, ZenityGetsTheTitleVerbatimAndTheFullStartFolder) {
  Fake("zenity", "/home/player/recordings", 0);
  // A shell reading this title would expand or split it, and the argument compared below would no
  // longer match.
  const std::string title = "Save data to directory: $(touch pwned); `id` \"x\"";
  const std::string chosen = FolderPicker::RequestDirectory(title, "internal/recordings");
  EXPECT_EQ(chosen, "/home/player/recordings");
  // A relative start folder is made absolute from the working directory before it is passed on.
  const std::string start = (fs::current_path() / "internal/recordings").lexically_normal().generic_string();
  EXPECT_EQ(Args(), (std::vector<std::string>{"--file-selection", "--directory", "--title=" + title,
                                              "--filename=" + start + "/"}));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(afterCalls, 1);
}

TEST_F(FolderPickerTest, CancelGivesEmptyAndKdialogServesWithoutZenity) {
  // The fake prints a path even when cancelled, so the empty result shows that the exit code
  // decides.
  Fake("kdialog", "/tmp/chosen", 1);  // the player cancels
  EXPECT_EQ(FolderPicker::RequestDirectory("t", "/tmp"), "");
  EXPECT_EQ(Args(), (std::vector<std::string>{"--title", "t", "--getexistingdirectory", "/tmp"}));
  Fake("kdialog", "/tmp/chosen", 0);
  EXPECT_EQ(FolderPicker::RequestDirectory("t", "/tmp"), "/tmp/chosen");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(afterCalls, 2);
}

TEST_F(FolderPickerTest, NoChooserGivesEmptyAndSaysSo) {
  EXPECT_EQ(FolderPicker::RequestDirectory("t", "."), "");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("ERROR"), std::string::npos);
  EXPECT_EQ(afterCalls, 1);  // the frame time is measured again all the same
}

}  // namespace
