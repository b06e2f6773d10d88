/*
 * Unsafe file names must be refused, and a refusal must leave the same ERROR line in the log
 * mirror and, behind a "| " prefix, on standard output, while accepted names log nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Log.h"
#include "app/files/SafeName.h"
#include "support/TempFolders.h"

TEST(SafeName, RefusalIsLoggedAsAnError) {
  TempRoots roots;
  TempDir outside;
  std::filesystem::create_directories(roots.User() + "levels");
  // The link sits inside levels but resolves to another folder, so the plain name 'away' is
  // refused for where it leads, not for how it is spelled.
  std::filesystem::create_symlink(outside.Path(), roots.User() + "levels/away");
  std::vector<std::string> lines;
  SetLogMirror([&](const std::string& m) { lines.push_back(m); });
  testing::internal::CaptureStdout();
  EXPECT_EQ(SafeJoinOrLog("kestrel://internal/creatures", "bob.json"), "kestrel://internal/creatures/bob.json");
  EXPECT_EQ(SafeJoinOrLog("kestrel://internal/creatures", "../x\n"), std::nullopt);
  EXPECT_EQ(SafeJoinOrLog("kestrel://internal/levels/", "away"), std::nullopt);
  EXPECT_FALSE(StaysUnderOrLog(roots.User() + "levels", roots.User() + "levels/away/map.json"));
  EXPECT_TRUE(StaysUnderOrLog(roots.User() + "levels", roots.User() + "levels/reef/map.json"));
  std::string out = testing::internal::GetCapturedStdout();
  // The mirror holds a reference to lines, so it is removed before the ASSERT below can return
  // early and destroy the vector.
  SetLogMirror(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: refused unsafe file name '../x?' under 'kestrel://internal/creatures'");
  EXPECT_EQ(lines[1], "ERROR: refused 'kestrel://internal/levels/away': it leads outside 'kestrel://internal/levels/'");
  EXPECT_EQ(lines[2],
            "ERROR: refused '" + roots.User() + "levels/away/map.json': it leads outside '" + roots.User() + "levels'");
  EXPECT_EQ(out, "| " + lines[0] + "\n| " + lines[1] + "\n| " + lines[2] + "\n");
}
