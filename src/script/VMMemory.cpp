#include "script/VMMemory.h"

#include "script/VMScope.h"
#include "script/VMValue.h"
#include "script/VMValueStack.h"

constexpr VMMemory::VMMemory()
    : cells(sizeof(VMValue)),
      ownedPayloads(sizeof(VMOwnedPayload)),
      funcParts(sizeof(VMFuncParts)),
      scopes(sizeof(VMScope)),
      arrays(sizeof(VMValueStack)) {}

// Constant-initialised: script objects come and go during static set-up and
// teardown, whatever order other files' statics are made in.
constinit VMMemory vmMemory;
