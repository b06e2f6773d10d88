#pragma once
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMValue.h"

// The two built-ins of every machine's root. Neither holds state: each
// machine binds its own.

// print(a, b, ...): the arguments' texts joined by spaces, as one line of
// the script output. Numbers in their text form, texts as they are, a scope
// through its toString function, anything else as "(" + typeof name + ")".
class PrintDelegate final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope& scope, const VMArgs& arguments) override;
};

// typeof(x): the kind name of its one argument; "undefined" for any other count.
class TypeOfDelegate final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope& scope, const VMArgs& arguments) override;
};
