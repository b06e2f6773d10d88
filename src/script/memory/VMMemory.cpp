#include "script/memory/VMMemory.h"

#include "script/vm/VMScope.h"
#include "script/memory/VMValue.h"
#include "script/memory/VMValueStack.h"

constexpr VMMemory::VMMemory()
    : cells(sizeof(VMValue)),
      ownedPayloads(sizeof(VMOwnedPayload)),
      funcParts(sizeof(VMFuncParts)),
      scopes(sizeof(VMScope)),
      arrays(sizeof(VMValueStack)) {}

// Constant-initialised: script objects come and go during static set-up and
// teardown, whatever order other files' statics are made in.
constinit VMMemory vmMemory;
