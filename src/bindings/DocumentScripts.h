#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "bindings/ScriptInterface.h"
#include "brain/BrainScripts.h"
#include "brain/Choice.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptCosts.h"
#include "script/ScriptLimits.h"

class Brain;
class VM;

// The scripts of one creature document (its cell, channel and light
// sections). Document texts are untrusted: each entry's hash is recomputed
// and an entry that does not match, or is too long, is dropped. A text equal
// to the game's own text under its hash uses the game's script; any other
// stays here, compiled under the document machine, and is found before the
// game's scripts by the objects of this document only. Nothing here ever
// enters or shadows the game's caches. Kept with the creature's brain.
// What a creature document's scripts may use, in one table: the creature's
// limits. A stranger's creature must load, or be refused, within a couple of
// seconds and a couple of hundred megabytes, whatever its scripts do.
struct DocumentLimits {
  // Longest script text a document may carry, in bytes.
  static constexpr size_t kMaxTextBytes = 32 * 1024;
  // Most bytes of text a document keeps as its own, all kinds together:
  // many times the game's own scripts. Compiled, a text takes about a
  // hundred times its size; a document of 32 KiB texts up to its size cap
  // would take most of a gigabyte.
  static constexpr size_t kMaxOwnBytes = 256 * 1024;
  // Statements all of a document's script runs may take, and one run.
  static constexpr int64_t kStatements = 2000000;
  static constexpr int64_t kStatementsPerRun = 20000;
  // Bytes of text and array slots they may make in all, and one run.
  static constexpr int64_t kBuildBytes = int64_t{16} << 20;
  static constexpr int64_t kBuildBytesPerRun = int64_t{4} << 20;
  // What its scripts may hold at once: texts, arrays, tables and the names
  // of their keys, kept between runs or not yet freed.
  static constexpr int64_t kKeptBytes = int64_t{64} << 20;
  // What each call of its objects' methods (cell.add_channel(), ...)
  // counts as kept besides the texts handed over: the game keeps what
  // they make (channels, options, names) with the creature.
  static constexpr int64_t kKeptBytesPerCall = 1024;
  // Channels, options and bundle names one cell's scripts may add.
  static constexpr size_t kMostPerCell = 64;
  // Options a biobit keeps from its file, and the bytes of one label or
  // variant name, from its file or its scripts: each lookup walks them.
  static constexpr size_t kMostOptions = ChoiceLimits::kMostOptions;
  static constexpr size_t kOptionTextBytes = ChoiceLimits::kMostTextBytes;
  // Conditions and effects one channel's scripts may make (the game's own
  // make a dozen): every brain substep evaluates them all.
  static constexpr size_t kMostRulePartsPerChannel = 128;
  // A light parameter's name, and the parameters one light keeps (the
  // game's own: seven, of ten letters at most): every light keeps its own.
  static constexpr size_t kLightParamNameBytes = 64;
  static constexpr size_t kMostLightParams = 32;
  // What the game keeps for a named entry beside its name's bytes (a map
  // node and its string), counted as kept with it.
  static constexpr int64_t kKeptBytesPerEntry = 96;
  // Lines their print may write over the document's life.
  static constexpr int64_t kPrintedLines = ScriptCosts::kMostPrintedLines;
  // One run's nesting of calls, and its longest text and array.
  static constexpr int32_t kCallDepth = 32;
  static constexpr size_t kTextLength = 16384;
  static constexpr size_t kArrayLength = 4096;
};

// The scripts of one creature document (its cell, channel and light
// sections). Document texts are untrusted: each entry's hash is recomputed
// and an entry that does not match, or is too long, is dropped. A text equal
// to the game's own text under its hash uses the game's script; any other
// stays here, compiled under the document machine, and is found before the
// game's scripts by the objects of this document only. Nothing here ever
// enters or shadows the game's caches. Kept with the creature's brain.
class DocumentScripts : public BrainScripts {
 public:
  static constexpr size_t kMaxTextBytes = DocumentLimits::kMaxTextBytes;

  DocumentScripts() { allowance.CountCalls(DocumentLimits::kKeptBytesPerCall); }
  ~DocumentScripts() override;
  DocumentScripts(const DocumentScripts&) = delete;
  DocumentScripts& operator=(const DocumentScripts&) = delete;

  // Takes one (hash, text) entry of a document section. False, with an
  // ERROR line, when the entry is dropped.
  bool Add(ScriptKind kind, int64_t statedHash, const std::string& text);
  // This document's own script of that kind and hash, or none.
  ScriptInterface* Find(ScriptKind kind, int32_t hash) const;
  // How many texts of a kind it keeps as its own.
  size_t OwnCount(ScriptKind kind) const { return tables_[static_cast<int>(kind)].size(); }

  // Statements all of this document's script runs may still take.
  int64_t remainingStatements = DocumentLimits::kStatements;
  // Bytes of text and array slots they may still make.
  int64_t remainingBuild = DocumentLimits::kBuildBytes;
  // Lines their print may still write; once spent, said once.
  int64_t remainingPrints = DocumentLimits::kPrintedLines;
  bool printsSpentSaid = false;
  // What its scripts hold, and what their calls make the game keep (each
  // call counts). Its programs are compiled under it too, so what their top
  // level keeps counts.
  ScriptAllowance allowance{DocumentLimits::kKeptBytes};
  bool allowanceSpentSaid = false;
  // Said once that a cell has all the channels, options or names it may.
  bool perCellCapSaid = false;
  // The other caps of its objects said once (bits of DocumentCap).
  uint32_t capsSaid = 0;

 private:
  std::map<int32_t, Ref<ScriptInterface>> tables_[kScriptKindCount];
  size_t ownBytes_ = 0;  // text kept in the tables
  bool full_ = false;    // said once that the rest are left out
};

// The limits of a document's script run (the statement and build budgets are
// set per run).
ScriptRunLimits DocumentScriptLimits();
// The machine whose root document scripts compile under: apart from the
// game's, and its root entries cannot be changed. One per game, made on
// first use and kept by appState.
VM& DocumentVM();

// The document being read or written, if any.
DocumentScripts* CurrentDocumentScripts();
// Makes a document current for as long as it lives (restoring the one before).
class DocumentScriptsScope {
 public:
  explicit DocumentScriptsScope(DocumentScripts* document);
  ~DocumentScriptsScope();
  DocumentScriptsScope(const DocumentScriptsScope&) = delete;
  DocumentScriptsScope& operator=(const DocumentScriptsScope&) = delete;

 private:
  DocumentScripts* saved_;
};

// The document table of a brain, or none.
DocumentScripts* DocumentScriptsOf(const Brain* brain);

// The script of that kind and hash as an object of that brain finds it:
// the current document's, then the brain's document's, then the game's own
// (none when no one has it).
ScriptInterface* ResolveScript(ScriptKind kind, int32_t hash, const Brain* brain);
