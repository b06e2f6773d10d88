#pragma once
#include <string>
#include <vector>

#include "script/memory/GcObject.h"
#include "script/memory/SmallVector.h"
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMValue.h"

// The array behind every array value: a growable sequence of cells shared
// with whoever else holds them, reached by scripts as a native object with
// the properties length and top and the methods push, pop, insert, remove,
// contains, clear and isEmpty.
class VMValueStack final : public GcObject, public IVMObjectInterface {
 public:
  static Ref<VMValueStack> Make();

  // Takes the given cells, in order.
  void FillFrom(std::vector<Ref<VMValue>> cells);
  // The element equality of searches; always false, so contains() gives 0.
  static bool ElementsEqual(const VMValue* a, const VMValue* b);

  IVMObjectInterface* AsObjectInterface() override { return this; }
  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  // The same three operations by interned name (the interpreter's path).
  Ref<VMValue> GetMember(int32_t atom);
  Ref<VMValue> CallMember(int32_t atom, const VMArgs& arguments);
  // The method push: appends the cell itself.
  void Push(Ref<VMValue> cell);
  static int32_t PushAtom();
  void SetMember(int32_t atom, const VMValue* value);

  size_t Length() const { return elements.size(); }
  // The cells; a slot may be empty (an element expression that gave no value).
  SmallVector<Ref<VMValue>, 4> elements;

  void Trace(GcVisitor& visitor) override;
  void ClearRefs() override;

  static void* operator new(size_t size);
  static void operator delete(void* memory);
  ~VMValueStack() override;

  // Counts a change of the storage's size to the owner that made the array
  // (call after the elements changed).
  void Recount();

 private:
  VMValueStack();
  // The owner it counts to, and what it counts now.
  uint32_t keeper_;
  int64_t counted_ = 0;
};

// Array values are only ever made over a VMValueStack.
inline VMValueStack* VMValue::Array() const {
  return type == ValueKind::Array ? static_cast<VMValueStack*>(Payload()) : nullptr;
}

// An array's interface is known without asking the object.
inline IVMObjectInterface* VMValue::ObjectInterface() const {
  if (type == ValueKind::Array) return Array();
  VMRefCounted* object = Object();
  return object ? object->AsObjectInterface() : nullptr;
}
