#pragma once
#include <cstdint>

// What work costs in statements, for every run under a statement budget (a
// creature document's scripts, a level's): the interpreter charges its own
// operations from here, and bindings whose calls do work that grows with
// their input charge the same way (ScriptLimits::ChargeWork). One table, so
// one fact has one name.
struct ScriptCosts {
  // Code units of text compared, searched, copied, hashed or converted that
  // cost one statement: a statement that does more pays for it.
  static constexpr int64_t kUnitsPerStatement = 64;
  // An element (an array slot, a table member, a name) moved, searched or
  // made costs as many units as this.
  static constexpr int64_t kUnitsPerElement = 32;
  // Each call, script or native, made anywhere in an expression.
  static constexpr int64_t kStatementsPerCall = 1;
  // A line print writes (to the console and the run log), and each byte of it.
  static constexpr int64_t kStatementsPerLine = 100;
  static constexpr int64_t kStatementsPerLineByte = 1;
  // Lines a stranger's scripts (a creature document's, a level's) may print
  // over their owner's life.
  static constexpr int64_t kMostPrintedLines = 100;
  // Nodes of the tree evaluated (an argument, a literal, a link of an
  // assignment chain, a parameter bound, a step of a for) that cost one
  // statement: work inside one statement pays by its size too.
  static constexpr int64_t kNodesPerStatement = 8;
  // Statements between two looks at the clock and the window's events
  // (LongWork::Check), few enough that Ctrl+Q is seen at once.
  static constexpr int64_t kStatementsPerLongWorkCheck = 1024;
};
