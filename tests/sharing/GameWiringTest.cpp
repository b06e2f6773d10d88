// The game's one wiring of its upward hooks, and the start-up check that
// refuses to go on with any of them missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Log.h"
#include "app/services/ShellServices.h"
#include "platform/LoopCore.h"
#include "platform/gfx/Gfx.h"
#include "platform/sound/Sound.h"
#include "script/ScriptFault.h"
#include "sharing/GameWiring.h"
#include "world/GameWorkshop.h"
#include "support/TestServices.h"

namespace {

class GameWiringTest : public ::testing::Test {
 protected:
  GameWiringTest() {
    SetLogMirror([this](const std::string& line) { lines.push_back(line); });
  }
  ~GameWiringTest() override {
    SetScriptLogSink(nullptr);  // the script language's sinks outlive the test
    SetLogMirror(nullptr);
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  ShellServices services;
  SoundHooks sound;
  std::vector<std::string> lines;
};

TEST_F(GameWiringTest, NothingWiredNamesEveryHookInOneErrorLine) {
  const std::vector<std::string> missing = MissingHooks(sound);
  EXPECT_EQ(missing.size(), 23u);
  EXPECT_FALSE(CheckWiring(sound));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERROR: ", 0), 0u) << lines[0];
  for (const std::string& name : missing) EXPECT_NE(lines[0].find(name), std::string::npos) << name;
}

TEST_F(GameWiringTest, WiredGamePassesUntilOneHookGoes) {
  WireGame(services, sound);
  EXPECT_NE(services.scripts, nullptr);
  EXPECT_NE(services.limbGenerators, nullptr);
  EXPECT_NE(services.cellGenerators, nullptr);
  EXPECT_TRUE(MissingHooks(sound).empty());
  EXPECT_TRUE(CheckWiring(sound));
  EXPECT_TRUE(lines.empty());

  SetGameWorkshopMaker(nullptr);
  EXPECT_EQ(MissingHooks(sound), std::vector<std::string>{"workshop"});
  EXPECT_FALSE(CheckWiring(sound));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: the game cannot start without these hooks and services: workshop");

  // The platform's log lines reach the game print.
  lines.clear();
  Gfx::Report("ERROR: could not read image 'x.png'");
  Sound::Report("Sound: no audio device could be opened; the game runs without sound.");
  EXPECT_EQ(lines, (std::vector<std::string>{"ERROR: could not read image 'x.png'",
                                             "Sound: no audio device could be opened; the game runs without sound."}));
}

TEST_F(GameWiringTest, ServicesLeftOutFailTheCheckToo) {
  WireGame(services, sound);
  EXPECT_FALSE(CheckWiring(sound, {"sound", "input"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: the game cannot start without these hooks and services: sound, input");
}

}  // namespace
