/*
 * ListScriptFiles reads scripts.txt in a folder under the data root and returns, in file order,
 * the entries that end in the wanted suffix. The fixture points the data root at a temporary
 * folder where the tests write their lists, and the log output is compared along with the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/files/ScriptFiles.h"
#include "platform/files/Files.h"
#include "AppTestSupport.h"
#include "support/TestServices.h"

namespace {

using testing::ElementsAre;

class ScriptFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    Files::SetDataRoot(data.Path());
    std::filesystem::create_directory(data.Path() + "stamps");
  }
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempFolder data;
};

TEST_F(ScriptFilesTest, ListedMembersInOrder) {
  // Entries starting with # or not ending in the suffix are dropped, so 'spaced.mc ' fails on its
  // trailing blank. Duplicates stay, a bare '.mc' counts, and the last line needs no line end.
  const std::string lf =
      "a.mc\n"
      "#off.mc\n"
      "spaced.mc \n"
      "readme.txt\n"
      "\n"
      "sub/b.mc\n"
      "a.mc\n"
      ".mc\n"
      "last.mc";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lf, crlf}) {
    WriteFile(data.Path() + "stamps/scripts.txt", text);
    for (const char* folder : {"stamps", "stamps/"}) {
      LogCapture log;
      EXPECT_THAT(ListScriptFiles(folder, ".mc"), ElementsAre("a.mc", "sub/b.mc", "a.mc", ".mc", "last.mc"));
      EXPECT_THAT(log.lines, ElementsAre(" -- script files for: 'stamps/'"));
    }
  }
}

TEST_F(ScriptFilesTest, SubFolderListAndTopLevelList) {
  WriteFile(data.Path() + "scripts.txt", "intro/\nbasics/\n#draft/\nnotes.txt\n");
  LogCapture log;
  EXPECT_THAT(ListScriptFiles("", "/"), ElementsAre("intro/", "basics/"));
  EXPECT_THAT(log.lines, ElementsAre(" -- script files for: ''"));
}

TEST_F(ScriptFilesTest, MissingOrEmptyListIsAnError) {
  for (bool empty : {false, true}) {
    // The first pass has no list at all, the second a file of zero bytes; both must give the same
    // error.
    if (empty) WriteFile(data.Path() + "stamps/scripts.txt", "");
    LogCapture log;
    EXPECT_TRUE(ListScriptFiles("stamps", ".mc").empty());
    EXPECT_THAT(log.lines, ElementsAre("ERROR: Could not find 'scripts.txt' in 'stamps/'."));
  }
}

TEST_F(ScriptFilesTest, ThePluggedLoaderIsUsed) {
  std::vector<std::string> asked;
  SetScriptListLoader([&](const std::string& path) {
    asked.push_back(path);
    return std::string("x.mc\n");
  });
  // Nothing was written under cells, so the entry can only come from the loader.
  EXPECT_THAT(ListScriptFiles("cells", ".mc"), ElementsAre("x.mc"));
  EXPECT_THAT(asked, ElementsAre("cells/scripts.txt"));
}

}  // namespace
