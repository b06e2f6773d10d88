#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"

struct LineSet;

// One recorded sentence of a line set: a row of "lines/<set>.csv".
struct Line {
  std::string name;                // key within its set; base of its sound file name
  std::string note;                // second column; read by text tables, not played
  int seconds = 0;                 // length of the recording; 0 or less: no sound
  std::string subtitle;            // shown while the line plays
  std::weak_ptr<LineSet> lineSet;  // the set that read it
  SoundRef sound;                  // none until LoadSound

  // Loads "lines/<set>/<name without extension>.ogg" through the sound
  // cache when the line has a set and seconds above 0.
  void LoadSound();
};

using LineRef = std::shared_ptr<Line>;

// The lines of one set file, in file order.
struct LineSet {
  std::string name;            // file base name, in the case it was asked for
  std::vector<LineRef> lines;  // rows with a name, in file order

  // LoadSound on every line that has no sound yet.
  void LoadSounds();
};

using LineSetRef = std::shared_ptr<LineSet>;

// Reads "lines/<name>.csv" (the name may come bare, with ".csv" or with
// "lines/" before it) into the set table, or returns the set read before.
// None for a missing or empty file, and for a name that is not one safe
// file name (reported with an ERROR line).
LineSetRef LoadLineSet(const std::string& nameOrPath);

// The first line of the set with that name, both compared case-blind;
// none (with a message) when the set or the line is missing.
LineRef FindLine(const std::string& lineName, const std::string& setName);

// The whole number at the start of a column as C's atoi reads the first 63
// characters, saturated at the int range instead of overflowing.
int ReadLineSeconds(const std::string& column);

// Forgets every loaded set (tests).
void ClearLineSets();
