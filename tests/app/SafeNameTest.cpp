#include <gtest/gtest.h>

#include "app/Log.h"
#include "app/files/SafeName.h"

TEST(SafeName, RefusalIsLoggedAsAnError) {
  std::vector<std::string> lines;
  SetLogMirror([&](const std::string& m) { lines.push_back(m); });
  testing::internal::CaptureStdout();
  EXPECT_EQ(SafeJoinOrLog("kestrel://internal/creatures", "bob.json"), "kestrel://internal/creatures/bob.json");
  EXPECT_EQ(SafeJoinOrLog("kestrel://internal/creatures", "../x\n"), std::nullopt);
  std::string out = testing::internal::GetCapturedStdout();
  SetLogMirror(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: refused unsafe file name '../x?' under 'kestrel://internal/creatures'");
  EXPECT_EQ(out, "| " + lines[0] + "\n");
}
