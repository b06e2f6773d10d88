#pragma once
#include <cstdint>

#include "script/memory/VMMemory.h"

// The counting of what owners keep (see VMMemory: keepers). Counting never
// raises a fault: the run in force stops when it would make more while its
// owner holds too much (ScriptLimits::BuildText and BuildSlots).
namespace VMKeep {

// The owner of the runs in force, 0 for the game.
inline uint32_t Current() { return vmMemory.keepers.current; }

// Whether the owner in force is past its limit.
inline void Recheck() {
  const VMMemory::Keepers& k = vmMemory.keepers;
  vmMemory.run.overAllowance = k.current != 0 && (*k.table)[k.current].kept > (*k.table)[k.current].limit;
}

// Counts `bytes` more (or, negative, fewer) to an owner.
inline void Count(uint32_t keeper, int64_t bytes) {
  if (keeper == 0) return;
  (*vmMemory.keepers.table)[keeper].kept += bytes;
  if (keeper == vmMemory.keepers.current) Recheck();
}

}  // namespace VMKeep
