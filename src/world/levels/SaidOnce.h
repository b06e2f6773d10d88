#pragma once
#include <cstddef>
#include <set>
#include <string>

// Lines a level keeps running into every frame (its update's faults,
// refused sub-scripts), each said once; lines that keep changing (an index
// that grows) are cut off after `most` with one last line.
class SaidOnce {
 public:
  enum class Say { kFirst, kAgain, kTooMany };

  explicit SaidOnce(size_t most) : most_(most) {}

  // kFirst: log it; kTooMany (once): log the cut-off instead; kAgain: nothing.
  Say Note(const std::string& line) {
    if (said_.count(line) > 0 || said_.size() > most_) return Say::kAgain;
    said_.insert(line);
    return said_.size() > most_ ? Say::kTooMany : Say::kFirst;
  }

 private:
  size_t most_;
  std::set<std::string> said_;
};
