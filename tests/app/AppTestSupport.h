#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Log.h"
#include "app/time/MilliClock.h"

// A fresh folder under the system's temp folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dendrell_app_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The folder, ending in "/".
  std::string Path() const { return path_ + "/"; }

 private:
  std::string path_;
};

// A millisecond clock the test moves by hand (not support/FakeClock.h,
// whose name it must not share: both end up in one test binary).
class FakeMilliClock : public MilliClock {
 public:
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// Collects the game print's messages while alive.
class LogCapture {
 public:
  LogCapture() {
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
  }
  ~LogCapture() { SetLogMirror(nullptr); }
  std::vector<std::string> lines;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Names of the files in a folder, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
