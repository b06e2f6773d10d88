#pragma once
#include <string>

#include "script/memory/VMRef.h"

class VMScope;
class VMValue;
class VMArgs;

// A native function that scripts call (the built-ins and every register
// function of the bindings). Bound into a scope with VMScope::DefineDelegate.
class IVMDelegate : public VMRefCounted {
 public:
  // Called with a fresh empty scope whose parent is the calling scope and the
  // evaluated argument cells themselves (not copies). Returns a value, or
  // none (an empty Ref) for no value. A script fault is raised with
  // ScriptRuntimeError or CheckArgumentCount.
  virtual Ref<VMValue> Invoke(VMScope& scope, const VMArgs& arguments) = 0;
};

// The protocol between scripts and a native object: obj.name reads through
// Get, obj.name(...) calls through Call, obj.name = v writes through Set
// (after a Get that returned a value for the name).
class IVMObjectInterface {
 public:
  virtual ~IVMObjectInterface() = default;
  // The value of a property, or none.
  virtual Ref<VMValue> Get(VMScope& scope, const std::string& name) = 0;
  // Performs a method with the argument cells as evaluated; a value or none.
  virtual Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) = 0;
  // Stores a value into a property.
  virtual void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) = 0;
};

// Base of the bindings' native objects: shared by reference with the script
// values that hold it (VMValue::FromObject).
class VMNativeObject : public VMRefCounted, public IVMObjectInterface {
 public:
  IVMObjectInterface* AsObjectInterface() override { return this; }
};

// Operator overloads a native object may implement. Two-operand operators
// get the right operand (none when it gave no value); all get the scope
// evaluating the expression.
#define DENDRELL_VM_BINARY_OVERLOAD(Name)                                      \
  class Name {                                                                 \
   public:                                                                     \
    virtual ~Name() = default;                                                 \
    virtual Ref<VMValue> Apply(VMScope& scope, const Ref<VMValue>& right) = 0; \
  };
#define DENDRELL_VM_UNARY_OVERLOAD(Name)            \
  class Name {                                      \
   public:                                          \
    virtual ~Name() = default;                      \
    virtual Ref<VMValue> Apply(VMScope& scope) = 0; \
  };
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadPlus)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadMinus)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadTimes)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadDivBy)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadModulo)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadIntDivBy)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadIntModulo)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadLessThan)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadGreaterThan)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadLessThanEqual)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadGreaterThanEqual)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadEqual)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadNotEqual)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadBitwiseAnd)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadBitwiseOr)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadBitwiseXor)
DENDRELL_VM_BINARY_OVERLOAD(IVMOverloadShr)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadNegate)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadBoolNot)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadBitwiseNot)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadPreIncrement)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadPreDecrement)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadPostIncrement)
DENDRELL_VM_UNARY_OVERLOAD(IVMOverloadPostDecrement)
#undef DENDRELL_VM_BINARY_OVERLOAD
#undef DENDRELL_VM_UNARY_OVERLOAD
