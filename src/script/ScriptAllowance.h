#pragma once
#include <cstdint>

// One owner's allowance of memory: a creature document's scripts, or a
// level's. It counts, in bytes, what the owner's runs made and the
// interpreter still holds (texts, arrays, tables and scopes, garbage until
// it is freed, whenever that is), the names its runs made (keys of its
// tables), and what its calls make the game keep for it (TryKeep). The
// game's own scripts run under none.
//
// Past the limit, the run in force stops with one fault line as soon as it
// would make more (a text built, a slot or member added), and so does every
// later run of the owner until it holds less again; a call that would keep
// more is refused (TryKeep gives false).
class ScriptAllowance {
 public:
  explicit ScriptAllowance(int64_t limitBytes);
  // Forgets the names its runs made and those its programs were first to
  // use (a function of its that outlives it still runs, reading them as
  // empty); what it made and is still held counts to no one from then on.
  ~ScriptAllowance();
  ScriptAllowance(const ScriptAllowance&) = delete;
  ScriptAllowance& operator=(const ScriptAllowance&) = delete;

  // Bytes counted now, and the limit.
  int64_t Kept() const;
  int64_t Limit() const;
  bool Spent() const { return Kept() > Limit(); }
  // Counts what a call makes the game keep for the owner; false, counting
  // nothing, when that would pass the limit.
  bool TryKeep(int64_t bytes);
  // Gives back what TryKeep counted, once the game lets go of it.
  void Release(int64_t bytes);
  // Counts each call its runs make of a native object's method (cell.x(),
  // channel.x() ...) as kept: `bytes`, and the texts handed to it. For an
  // owner whose calls the game keeps what they make from (a creature's
  // channels, options and names) until the owner goes.
  void CountCalls(int64_t bytes);
  // Takes the names the owner's runs made out of the interpreter's name
  // table (a stranger's keys must not stay for good): their texts are
  // freed, and the owner's tables keep their entries under names no text
  // finds again. The names its programs use stay while it lives.
  void ForgetNames();
  // The owner's number in the interpreter's table (never 0, never reused).
  uint32_t Id() const { return id_; }

 private:
  uint32_t id_;
};

// Puts an owner's allowance in force for the runs inside it (none: the
// game's own), restoring the one before. What it compiles uses the game's
// names.
class ScopedAllowance {
 public:
  explicit ScopedAllowance(ScriptAllowance* allowance);
  ~ScopedAllowance();
  ScopedAllowance(const ScopedAllowance&) = delete;
  ScopedAllowance& operator=(const ScopedAllowance&) = delete;

 private:
  uint32_t saved_;
  bool savedProgramNames_;
};

// Puts an owner's allowance in force for the compiles inside it, and gives
// it the names its programs are first to use, which go when it does (none:
// the game's, kept for good).
class ScopedCompile {
 public:
  explicit ScopedCompile(ScriptAllowance* allowance);

 private:
  ScopedAllowance allowance_;
};
