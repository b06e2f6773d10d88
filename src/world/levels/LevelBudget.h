#pragma once
#include <cstddef>
#include <cstdint>

#include "script/ScriptRunLimits.h"

// What one run of a level program (setinfo, initialize, update or one event)
// may use; past it the run stops and the level goes on. Each level holds
// its own, so a tool or test that wants a shorter leash sets it on the
// levels it makes.
struct LevelBudget {
  // Statements the run may execute.
  int64_t statements = 1000000;
  // Bytes of text and array slots the run may make.
  int64_t build = ScriptRunLimits().buildBudget;

  // What a level call pays from the statements for work that a statement
  // count does not see: each line it prints (to the console and the run
  // log) and each byte of it, each file it reads, and a room it builds by
  // the bytes of its text. So a loop of such calls ends within the budget
  // after a bounded number of lines, bytes and reads, not after a million
  // of them.
  static constexpr int64_t kStatementsPerLine = 100;
  static constexpr int64_t kStatementsPerLineByte = 1;
  static constexpr int64_t kStatementsPerFileRead = 100;
  // A room's or sub-script's text, built or compiled.
  static constexpr int64_t kTextBytesPerStatement = 4;

  // Files (creatures, rooms) the level's functions may read in one run of
  // its programs, and how many of those may turn out missing: past either
  // the run reads no more. A run needs no more reads than a level's dish
  // holds creatures (200) and rooms; a name that is new each time is
  // missing each time.
  static constexpr int kMostFileReadsPerRun = 256;
  static constexpr int kMostMissedFileReadsPerRun = 8;

  // The largest level script or sub-script file: the game's own are under
  // 10 kB. Compiling takes time and memory by the text, so a larger file is
  // refused before it is read.
  static constexpr size_t kMostScriptFileBytes = size_t{256} << 10;
  // Syntax-error lines the compiles of a level's files (its own, its
  // sub-scripts') print in its life: a stranger's text may hold millions.
  static constexpr int kMostSyntaxErrorLines = 20;
};
