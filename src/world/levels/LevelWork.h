#pragma once
#include <cstdint>
#include <string>

#include "platform/LongWork.h"
#include "script/ScriptCosts.h"
#include "script/ScriptLimits.h"
#include "script/ScriptFault.h"

// Pieces of a level call's work between two looks at the long-work check.
constexpr int64_t kLevelPiecesPerCheck = 1024;

// A level call's long loop looks here every kLevelPiecesPerCheck pieces:
// past the deadline of the level's run, or when the game is asked to end,
// the run stops with the stretch's line.
inline void CheckLevelWork() {
  const LongWork::Stop stop = LongWork::Check();
  if (stop == LongWork::Stop::None) return;
  // An end asked stops the stretch's work without stopping the stretch: it
  // has no line of its own then.
  const LongWork::Stretch* stretch = LongWork::Current();
  std::string why = stretch != nullptr && stop != LongWork::Stop::EndAsked ? stretch->Why() : "";
  if (why.empty()) why = LongWork::Describe(stop, 0, 0);
  RaiseScriptFault(ScriptFaultKind::Limit, "DazuV D.Edition Runtime Error: " + why);
}

// Pays for work of so many units (ScriptCosts) or elements at once, whole
// statements rounded up: the same in a level's program and in a sub-script
// it runs.
inline void PayLevelUnits(int64_t units) {
  if (units > 0)
    ScriptLimits::ChargeStatements((units + ScriptCosts::kUnitsPerStatement - 1) / ScriptCosts::kUnitsPerStatement);
}
inline void PayLevelElements(int64_t elements) { PayLevelUnits(elements * ScriptCosts::kUnitsPerElement); }

// Counts pieces of work, looking at the check every so many.
class LevelWorkCounter {
 public:
  void Piece(int64_t pieces = 1) {
    count_ += pieces;
    if (count_ >= kLevelPiecesPerCheck) {
      count_ = 0;
      CheckLevelWork();
    }
  }

 private:
  int64_t count_ = 0;
};
