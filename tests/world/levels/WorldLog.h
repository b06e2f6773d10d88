#pragma once
#include <string>
#include <vector>

#include "app/Log.h"

// Collects the game print while alive.
struct WorldLog {
  WorldLog() {
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
  }
  ~WorldLog() { SetLogMirror(nullptr); }
  // Lines that contain the text.
  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;
};
