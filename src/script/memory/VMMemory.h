#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "script/ScriptRunLimits.h"
#include "script/memory/VMPool.h"

class GcObject;
class VM;
class VMConsole;
class VMRefCounted;
class VMScope;
struct VMAtomTable;
struct VMCollectState;
struct VMOutputSinks;

// The interpreter's memory and run state, in one place. Every machine of the
// process shares it (a cell may pass from one machine's scripts to
// another's), and scripts run on the game's one thread, so nothing here is
// locked. The rules that keep it consistent:
//
// Counts. Every script object (VMRefCounted) counts its holders; the last
// release frees it at once. `heap.all` counts the live GcObjects (cells,
// scopes, arrays: what can hold other script objects and so form cycles).
//
// Unlisted cells. The cycle collector only looks at objects in its table
// (`heap.live`, each object knowing its own index). A cell starts outside
// the table and joins it when it first holds something that could lead
// back to it (an object, scope or array, or an owner): a number or text
// cell never costs the collector anything.
//
// The release queue. A last release that happens while destructions are
// already nested `kMaxReleaseDepth` deep is queued in `releases.waiting`
// and done by the outermost one, so dropping a long chain of cells, arrays
// or scopes never recurses deeply.
//
// Trial deletion. A collection (VMHeap::Collect) takes each listed object's
// count, subtracts the references that listed objects hold to each other,
// and treats what is left as held from outside (C++ locals, bindings): those
// objects are the roots, nothing registers as one. Whatever the roots do
// not reach is a dead cycle: its references are cleared and it is freed. A
// collection runs when twice the work of the last one has been made since.
//
// Spare scopes. A call or branch scope whose last holder let go, and whose
// storage is still the inline kind, is cleared and kept (up to
// `kMaxSpareScopes`) for the next one. A spare stays in the collector's
// table, held once by this list and holding nothing, and is out of
// `heap.all` until it is used again.
//
// Kept tables. The atom table (VMAtoms), the collector's working arrays,
// the console, the output sinks and the game's machine (ScriptVM) are made
// on first use and kept to the end of the process: script objects, and the
// atoms and machine they name, come and go during static teardown too.
// Nothing else of the interpreter is kept in a static: what is constant is
// a const table, and the built-in functions hold no state (each machine or
// scope that binds them gets its own; no script can tell them apart).
//
// Pools. Cells, owned payloads, function parts, scopes and arrays take
// their memory from one VMPool each (see memory/VMPool.h); sanitizer builds use the
// same pools, with the memory that is not in use poisoned.
//
// Lookup caches. An Ident node keeps where its last lookup found the name.
// That result is used again only while it cannot have changed:
//   - `namesEpoch` counts every change of any scope's names (a variable made
//     or removed, a scope cleared); a result kept from the same scope in the
//     same epoch holds. A scope is named by its serial, which no scope made
//     later at the same address shares, so dropping a scope changes nothing
//     here: no living scope's chain passed through it. Putting a cell into
//     an existing slot is no change: a kept result points at the slot, not
//     the cell.
//   - Each scope records a version of its own names, a number drawn from
//     `scopeVersions` when it is made and at each change of its names, so
//     no other scope or state has it; a result found in a script's own
//     scope (the base, just below the root) holds while that version stands
//     and no deeper scope owns the name.
//   - `owners`, per name, counts the scopes below a base that own the
//     name ("arguments" always counts as owned): while it is 0 a lookup of
//     that name starts at the base instead of walking the whole call chain.
//
// The run in force. The limits of the innermost contained run, what is left
// of its statement and build budgets, the call depth, the nesting of
// VMScope::Run and where the outermost one began on the stack, whether
// the innermost run is one of the game's own (its faults then go to the
// fatal path unprinted), and how many runs are in progress in which a fault
// of the game's own scripts ends that run instead of the game (a creature
// document's and what it calls).
// Keepers. Texts, arrays and scopes know the owner whose run made them (a
// creature document's scripts, a level's: see ScriptAllowance), 0 for the
// game's own, and count their bytes to it while they live; so do the names
// that owner's runs made. `keepers.table` holds each owner's count and
// limit by number; numbers are never reused, so an object that outlives
// its owner counts to an entry no one reads.
struct VMKeeper {
  int64_t kept = 0;
  int64_t limit = 0;
  // What each call of a native object's method its runs make counts, for
  // an owner whose calls may make the game keep what no script holds (0:
  // its calls count nothing).
  int64_t bytesPerCall = 0;
  // The names its runs and programs were first to use (VMAtoms::InternKey,
  // InternProgramName), until it forgets them.
  std::vector<int32_t> names;
};

struct VMMemory {
  static constexpr int kMaxReleaseDepth = 8;
  static constexpr size_t kMaxSpareScopes = 64;
  static constexpr int64_t kNoBudget = std::numeric_limits<int64_t>::max();
  // What an array slot and the cell it holds take, as budgets and
  // allowances count it (cells were larger when the budgets were set).
  static constexpr int64_t kSlotBytes = 40;

  // Defined with the pools' object sizes (memory/VMMemory.cpp).
  constexpr VMMemory();

  struct Heap {
    // Every listed GcObject or cell at its index (entries as GcEntry makes
    // them). A plain array with constant initialisation: objects come and
    // go during static set-up and teardown.
    uintptr_t* live = nullptr;
    size_t listed = 0;
    size_t capacity = 0;
    // Live GcObjects, listed or not (spare scopes not counted).
    size_t all = 0;
    size_t madeSinceCollect = 0;
    size_t collectThreshold = 20000;
    // Collections run so far (tests count them).
    size_t collections = 0;
  } heap;

  struct Releases {
    // Made on first use and kept: releases happen during static teardown too.
    // Entries as in the collector's table (objects, or marked cells).
    std::vector<uintptr_t>* waiting = nullptr;
    int depth = 0;
  } releases;

  struct Pools {
    VMPool cells;
    VMPool ownedPayloads;
    VMPool funcParts;
    VMPool scopes;
    VMPool arrays;
  } pools;

  // Scopes kept for reuse, each holding one count.
  struct SpareScopes {
    VMScope* list[kMaxSpareScopes] = {};
    size_t count = 0;
  } spare;

  uint64_t namesEpoch = 1;
  uint64_t scopeVersions = 1;
  struct OwnerCounts {
    uint32_t* counts = nullptr;  // by atom
    size_t size = 0;
  } owners;

  struct Kept {
    VMAtomTable* atoms = nullptr;
    VMCollectState* collect = nullptr;
    VMConsole* console = nullptr;
    VMOutputSinks* output = nullptr;
    VM* gameMachine = nullptr;  // holds one count of its own
  } kept;

  struct Keepers {
    std::vector<VMKeeper>* table = nullptr;  // made with the first owner, kept
    uint32_t current = 0;                    // the owner of the runs in force
    // The names new to the programs compiled now count to that owner.
    bool programNames = false;
  } keepers;

  struct Run {
    ScriptRunLimits limits;
    int64_t remainingBudget = kNoBudget;
    int64_t remainingBuild = kNoBudget;
    int64_t remainingPrints = kNoBudget;
    int32_t maxCallDepth = ScriptRunLimits{}.maxCallDepth;
    int32_t callDepth = 0;
    int32_t runDepth = 0;
    uintptr_t stackBase = 0;
    bool trusted = false;
    int32_t containedRuns = 0;
    // Work units (ScriptCosts) not yet paid as a whole statement.
    int64_t workUnits = 0;
    // Nodes that may still be evaluated before the next statement is paid
    // for them (ScriptLimits::ChargeNode), and statements until the next
    // look at the clock and the window (LongWork::Check).
    int64_t nodeCredit = 0;
    int64_t checkCountdown = 1024;
    // The owner in force holds more than its allowance: the run stops
    // before it makes more.
    bool overAllowance = false;
  } run;
};

extern VMMemory vmMemory;
