#pragma once
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/files/Assets.h"
#include "app/files/ScriptFiles.h"
#include "support/GfxTestSupport.h"
#include "support/TempFolders.h"
#include "support/TestServices.h"

// Temporary data and user roots, a recording graphics backend, the game
// print captured, caching on and the asset caches emptied around each test.
class AssetsTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    ResetAssetCaches();
    Empty();
  }
  static void Empty() {
    UncacheAsset("");
    ClearImageCache();
    ClearSvgCache();
  }

  // A w x h PNG under the data root; pixel (x, y) has red x, green y, blue 7.
  void WritePng(const std::string& relative, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = 7;
        p[3] = 255;
      }
    }
    roots.WriteData(relative, "");
    ASSERT_TRUE(stbi_write_png((roots.Data() + relative).c_str(), w, h, 4, px.data(), w * 4));
  }

  // How many captured lines equal the text.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(log.lines.begin(), log.lines.end(), line));
  }
  // Captured lines that begin with "ERROR".
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& line : log.lines) {
      if (line.rfind("ERROR", 0) == 0) errors.push_back(line);
    }
    return errors;
  }

  TempRoots roots;
  RecordingScope gfx;
  LogCapture log;
};
