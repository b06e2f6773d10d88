#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/memory/GcObject.h"
#include "script/ParserNode.h"
#include "script/memory/SmallVector.h"
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMString.h"

class VMScope;
class VMValueStack;

// Kind codes of a value.
namespace ValueKind {
enum : int32_t {
  Deleted = -1,
  Number = 0,
  String = 1,
  Func = 2,
  Delegate = 3,
  Object = 4,
  Scope = 5,
  Special = 6,
  Null = 7,
  Array = 8,
  Undefined = 9,
};
}

// What a value read from a native object carries besides its payload: the
// object it came from and the member name (atom). Only such cells pay for it.
class VMOwnedPayload final : public VMRefCounted {
 public:
  Ref<VMRefCounted> payload;
  Ref<VMRefCounted> owner;
  int32_t member = -1;

  static void* operator new(size_t size);
  static void operator delete(void* memory);
};

// What a function value carries.
class VMFuncParts final : public VMRefCounted {
 public:
  VMFuncParts(const ParserNode* p, const ParserNode* b, Ref<ScriptProgram> prog);
  const ParserNode* params;
  const ParserNode* body;
  Ref<ScriptProgram> program;
  // What a call needs to know of the parameters, worked out once: how many
  // have a name and, when they are plain (each named, names distinct, none
  // "arguments", few enough for an unindexed scope), their names and the
  // call scope's name mask (with the "arguments" bit), so a call binds them
  // without searching.
  static constexpr size_t kMaxPlain = 8;
  size_t named = 0;
  bool plain = false;
  uint64_t mask = 0;
  int32_t atoms[kMaxPlain];
  // Plain, and its body may run on a call frame (ParserNode::frameBody).
  bool frame = false;
  // The owner whose run made it (see VMMemory: keepers), which it counts
  // its size to while it lives.
  uint32_t keeper = 0;

  ~VMFuncParts() override;
  static void* operator new(size_t size);
  static void operator delete(void* memory);
};

// A script value cell. Cells are shared by reference: a variable, a
// parameter, an array element may all hold the same cell, and writing into
// the cell changes what all of them see. All numbers are 32-bit floats.
// A cell has no virtual table (see GcCell): an array of a million numbers
// is a million cells, and their bytes are most of such a script's memory.
class VMValue final : public GcCell {
 public:
  // The number 0.
  static Ref<VMValue> New() { return Ref<VMValue>(new VMValue()); }
  static Ref<VMValue> FromNumber(float x) {
    Ref<VMValue> v = New();
    v->number = x;
    return v;
  }
  static Ref<VMValue> FromBool(bool b);
  static Ref<VMValue> FromString(std::string_view utf8);
  static Ref<VMValue> FromText(std::u16string text);
  static Ref<VMValue> FromText(Ref<VMString> text);
  // A script function: its Parameter List chain and body chain, kept alive by the program.
  static Ref<VMValue> FromFunc(const ParserNode* params, const ParserNode* body, Ref<ScriptProgram> program);
  static Ref<VMValue> FromDelegate(Ref<IVMDelegate> d);
  // An internal object (normally a VMNativeObject); may be none.
  static Ref<VMValue> FromObject(Ref<VMRefCounted> o);
  static Ref<VMValue> FromScope(Ref<VMScope> s);
  // Loop control: 0 for break, -1 for continue.
  static Ref<VMValue> FromSpecial(int32_t n);
  static Ref<VMValue> NewNull();
  // A new array holding the given cells themselves, in order.
  static Ref<VMValue> FromArray(std::vector<Ref<VMValue>> cells);
  // An array value over an existing array.
  static Ref<VMValue> FromStack(Ref<VMValueStack> array);

  // A new cell with this cell's payload, owner and member; never marked as a reference.
  Ref<VMValue> Copy() const;
  // Clears the cell in place (kind -1); scope, number and the reference mark stay.
  void Reset();
  // Takes over another cell's payload in place: kind, number, text, function,
  // scope, array or object, delegate (not owner, member or the mark).
  void TakeOver(const VMValue& from);
  // Becomes the number x, every other field cleared (a fresh number cell).
  __attribute__((always_inline)) void BecomeNumber(float x) {
    type = ValueKind::Number;
    number = x;
    isReference = false;
    if (slot_) slot_ = nullptr;
    owned_ = false;
  }

  // The text of a string value (empty for other kinds).
  const std::u16string& Text() const;
  std::string Utf8Text() const;
  // The shared text of a string value; none for other kinds and for "".
  VMString* TextObject() const { return type == ValueKind::String ? static_cast<VMString*>(Payload()) : nullptr; }
  // The internal object (kind 4) or the array (kind 8), else none.
  VMRefCounted* Object() const { return type == ValueKind::Object || type == ValueKind::Array ? Payload() : nullptr; }
  // The scope of a scope value, else none.
  VMScope* Scope() const;
  // The native function of a delegate value, else none.
  IVMDelegate* Delegate() const { return type == ValueKind::Delegate ? static_cast<IVMDelegate*>(Payload()) : nullptr; }
  // A function's body chain, Parameter List chain and their program (none
  // for other kinds).
  const ParserNode* Body() const { return Func() ? Func()->body : nullptr; }
  const ParserNode* Params() const { return Func() ? Func()->params : nullptr; }
  ScriptProgram* Program() const { return Func() ? Func()->program.get() : nullptr; }
  const VMFuncParts* Func() const {
    return type == ValueKind::Func ? static_cast<const VMFuncParts*>(Payload()) : nullptr;
  }
  // The array of an array value, else none (defined with VMValueStack).
  VMValueStack* Array() const;
  // The object interface of an internal object or array value, else none
  // (defined with VMValueStack).
  IVMObjectInterface* ObjectInterface() const;
  // The name under which a native object gave this value (empty when none).
  const std::string& MemberName() const;
  // The native object (or array) a value was read from, else none.
  VMRefCounted* Owner() const { return owned_ ? Owned()->owner.get() : nullptr; }
  // The member name (atom) under which it was read, else -1.
  int32_t Member() const { return owned_ ? Owned()->member : -1; }
  // Marks the value as read from `object` under the name `atom` (none, -1: not read from one).
  void SetOwner(Ref<VMRefCounted> object, int32_t atom);

  // Set by the & operator: the next store shares this cell instead of copying it.
  bool isReference = false;
  // A root entry that a contained run may not change (true, false, print, typeof).
  bool isProtected = false;

 private:
  // Whether slot_ holds a VMOwnedPayload (placed here to fill padding).
  bool owned_ = false;

 public:
  int8_t type = ValueKind::Number;
  float number = 0;

  // The collector's view (called by kind, not through a virtual table).
  void Trace(GcVisitor& visitor);
  void ClearRefs();

  static void* operator new(size_t) { return vmMemory.pools.cells.Take(); }
  static void operator delete(void* memory) { vmMemory.pools.cells.Give(memory); }

  // Dropping the last holder of a cell that holds nothing (a number, null,
  // an empty text) and is outside the collector's table frees it at once:
  // nothing it could release can nest.
  void Release() {
    if (--refs_ == 0) {
      if (!slot_ && !IsListed())
        delete this;
      else
        ReleaseLast();
    }
  }

 private:
  // Cells start outside the collector's table and join it when they first
  // hold an object, scope or array (TrackPayload), or an owner.
  VMValue() = default;
  void TrackPayload() {
    if (Payload() && type != ValueKind::String && type != ValueKind::Func && type != ValueKind::Delegate) List();
  }
  VMOwnedPayload* Owned() const { return static_cast<VMOwnedPayload*>(slot_.get()); }
  // What the kind carries: the text (1), the function (2), the delegate (3),
  // the object (4), the scope (5) or the array (8).
  VMRefCounted* Payload() const { return owned_ ? Owned()->payload.get() : slot_.get(); }
  void SetPayload(Ref<VMRefCounted> payload) {
    if (owned_)
      Owned()->payload = std::move(payload);
    else
      slot_ = std::move(payload);
  }
  // The payload, or the payload with its owner (owned_). One slot for all
  // keeps cells small: arrays of numbers are arrays of cells.
  Ref<VMRefCounted> slot_;
};

static_assert(sizeof(VMValue) <= 24, "a cell is three words: counts, kind and number, payload");

// Names of kinds: in error texts ("Float", "String", ...) and for typeof
// ("number", "string", ...).
const char* ValueTypeName(int32_t type);
const char* TypeOfName(int32_t type);

// The argument cells of a call, in call order (a few held inline; only the
// ones given are ever made or dropped).
class VMArgs {
 public:
  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  const Ref<VMValue>& operator[](size_t i) const { return cells_[i]; }
  void push_back(Ref<VMValue> v) { cells_.push_back(std::move(v)); }

 private:
  SmallVector<Ref<VMValue>, 6> cells_;
};
