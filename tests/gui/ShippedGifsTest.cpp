// Every GIF the game ships reads the same with the game's reader as with an
// independent decoder (ImageMagick's identify): size and frame count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/gif/GifReader.h"
#include "support/TestSupport.h"

namespace {

// identify's "<width> <height>" of each frame; the path is one of ours.
std::vector<std::string> IdentifyFrames(const std::string& path) {
  std::vector<std::string> frames;
  const std::string command = "identify -format '%W %H\\n' '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return frames;
  char line[128];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) frames.push_back(text);
  }
  pclose(pipe);
  return frames;
}

TEST(ShippedGifsTest, TheGamesReaderAgreesWithIdentify) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() + "/data")) {
    if (entry.path().extension() != ".gif") continue;
    const std::string path = entry.path().string();
    ASSERT_EQ(path.find('\''), std::string::npos) << path;
    std::ifstream in(path, std::ios::binary);
    GifReader reader;
    auto gif = reader.Parse(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(gif) << path;
    const std::vector<std::string> frames = IdentifyFrames(path);
    ASSERT_EQ(static_cast<int>(frames.size()), gif->GetFrameCount()) << path;
    for (const std::string& frame : frames) {
      EXPECT_EQ(frame, std::to_string(gif->width) + " " + std::to_string(gif->height)) << path;
    }
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

}  // namespace
