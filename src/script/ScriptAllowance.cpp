/*
 * Keeps one entry per memory owner in a table within vmMemory, and switches which owner the
 * running script counts against. A ScriptAllowance is an index into that table; the scoped classes
 * set the current index, restore it at their end, and call Recheck after each switch.
 */
#include "script/ScriptAllowance.h"

#include <vector>

#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"
#include "script/vm/VMAtoms.h"

namespace {
// Don't hold the reference while an allowance is made: the table may grow and move its entries.
VMKeeper& Entry(uint32_t id) { return (*vmMemory.keepers.table)[id]; }
}  // namespace

ScriptAllowance::ScriptAllowance(int64_t limitBytes) {
  std::vector<VMKeeper>*& table = vmMemory.keepers.table;
  if (!table) table = new std::vector<VMKeeper>(1);  // 0 is the game's
  id_ = static_cast<uint32_t>(table->size());
  table->emplace_back();
  table->back().limit = limitBytes;
}

// The entry itself stays in the table, so the other owners' ids still match.
ScriptAllowance::~ScriptAllowance() {
  VMAtoms::Forget(id_, true);
  VMKeeper& entry = Entry(id_);
  // What it made and is still held counts to no one now.
  entry.limit = INT64_MAX;
  if (vmMemory.keepers.current == id_) VMKeep::Recheck();
}

int64_t ScriptAllowance::Kept() const { return Entry(id_).kept; }

int64_t ScriptAllowance::Limit() const { return Entry(id_).limit; }

bool ScriptAllowance::TryKeep(int64_t bytes) {
  VMKeeper& entry = Entry(id_);
  // With a limit of 1000 and 900 kept, 100 more fits and 101 is refused.
  if (bytes > 0 && entry.kept + bytes > entry.limit) return false;
  VMKeep::Count(id_, bytes);
  return true;
}

void ScriptAllowance::Release(int64_t bytes) { VMKeep::Count(id_, -bytes); }

void ScriptAllowance::CountCalls(int64_t bytes) { Entry(id_).bytesPerCall = bytes; }

void ScriptAllowance::ForgetNames() { VMAtoms::Forget(id_, false); }

ScopedAllowance::ScopedAllowance(ScriptAllowance* allowance)
    : saved_(vmMemory.keepers.current), savedProgramNames_(vmMemory.keepers.programNames) {
  vmMemory.keepers.current = allowance ? allowance->Id() : 0;
  vmMemory.keepers.programNames = false;
  VMKeep::Recheck();
}

ScopedAllowance::~ScopedAllowance() {
  vmMemory.keepers.current = saved_;
  vmMemory.keepers.programNames = savedProgramNames_;
  VMKeep::Recheck();
}

// The allowance_ member is built first and clears programNames, so the flag has to be set in the
// body.
ScopedCompile::ScopedCompile(ScriptAllowance* allowance) : allowance_(allowance) {
  vmMemory.keepers.programNames = allowance != nullptr;
}
