#include "script/memory/VMMemory.h"

#include "script/vm/VMScope.h"
#include "script/memory/VMValue.h"
#include "script/memory/VMValueStack.h"

constexpr VMMemory::VMMemory()
    : pools{VMPool(sizeof(VMValue)), VMPool(sizeof(VMOwnedPayload)), VMPool(sizeof(VMFuncParts)),
            VMPool(sizeof(VMScope)), VMPool(sizeof(VMValueStack))} {}

// Constant-initialised: script objects come and go during static set-up and
// teardown, whatever order other files' statics are made in.
constinit VMMemory vmMemory;
