/*
 * Builds, copies and clears the cells that hold script values, where a kind in type says which of
 * the other fields matter. The From functions each start from New and fill in the fields of one
 * kind. Copy duplicates a whole cell, while TakeOver moves another cell's value into an existing
 * one without changing where that one belongs. The accessors turn missing text, objects or member
 * names into empty or null results, so callers need not test the fields first.
 */
#include "script/VMValue.h"

#include "script/VMAtoms.h"
#include "script/VMScope.h"
#include "script/VMValueStack.h"

namespace {
VMPool& Pool() {
  static VMPool* pool = new VMPool(sizeof(VMValue));
  return *pool;
}
}  // namespace

void* VMValue::operator new(size_t) { return Pool().Take(); }
void VMValue::operator delete(void* memory) { Pool().Give(memory); }

Ref<VMValue> VMValue::New() { return Ref<VMValue>(new VMValue()); }

// Sets no type, so it relies on a fresh cell starting out as a number.
Ref<VMValue> VMValue::FromNumber(float x) {
  Ref<VMValue> v = New();
  v->number = x;
  return v;
}

// Truth values have no kind of their own: true is the number 1 and false is 0, so TypeOfName calls
// both "number".
Ref<VMValue> VMValue::FromBool(bool b) { return FromNumber(b ? 1.0f : 0.0f); }

Ref<VMValue> VMValue::FromString(std::string_view utf8) { return FromText(Utf8ToUtf16(utf8)); }

Ref<VMValue> VMValue::FromText(std::u16string text) {
  return FromText(text.empty() ? Ref<VMString>() : VMString::Make(std::move(text)));
}

// Empty text is stored as a null reference with the kind still String, so a null text field means
// an empty string, not a missing value; Text() and Utf8Text() undo this.
Ref<VMValue> VMValue::FromText(Ref<VMString> text) {
  Ref<VMValue> v = New();
  v->type = ValueKind::String;
  if (text && !text->Text().empty()) v->text = std::move(text);
  return v;
}

// The nodes are bare pointers and only program is counted, so the three are copied and cleared
// together.
Ref<VMValue> VMValue::FromFunc(const ParserNode* params, const ParserNode* body, Ref<ScriptProgram> program) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Func;
  v->params = params;
  v->body = body;
  v->program = std::move(program);
  return v;
}

Ref<VMValue> VMValue::FromDelegate(Ref<IVMDelegate> d) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Delegate;
  v->delegate = std::move(d);
  return v;
}

Ref<VMValue> VMValue::FromObject(Ref<VMRefCounted> o) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Object;
  v->object = std::move(o);
  return v;
}

Ref<VMValue> VMValue::FromScope(Ref<VMScope> s) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Scope;
  v->scope = std::move(s);
  return v;
}

// The code is kept as a float, which is exact up to 16777216; 16777217 would come back as
// 16777216.
Ref<VMValue> VMValue::FromSpecial(int32_t n) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Special;
  v->number = static_cast<float>(n);
  return v;
}

Ref<VMValue> VMValue::NewNull() {
  Ref<VMValue> v = New();
  v->type = ValueKind::Null;
  return v;
}

// The cells go into a new VMValueStack, the type Array() casts back to without a check, so
// anything else that sets the kind Array must store one too.
Ref<VMValue> VMValue::FromArray(std::vector<Ref<VMValue>> cells) {
  Ref<VMValueStack> stack = VMValueStack::Make();
  stack->FillFrom(std::move(cells));
  Ref<VMValue> v = New();
  v->type = ValueKind::Array;
  v->object = std::move(stack);
  return v;
}

Ref<VMValue> VMValue::Copy() const {
  Ref<VMValue> v = New();
  v->type = type;
  v->text = text;
  v->number = number;
  v->object = object;
  v->scope = scope;
  v->owner = owner;
  v->member = member;
  v->params = params;
  v->body = body;
  v->program = program;
  v->delegate = delegate;
  return v;
}

// Leaves number and scope as they were; DropScope releases the scope separately.
void VMValue::Reset() {
  type = ValueKind::Deleted;
  delegate = nullptr;
  object = nullptr;
  owner = nullptr;
  params = nullptr;
  body = nullptr;
  program = nullptr;
  text = nullptr;
  member = -1;
}

// owner and member are left out on purpose of assignment: the cell takes the new value but remains
// the same member of the same owner, whereas Copy carries both along.
void VMValue::TakeOver(const VMValue& from) {
  if (&from == this) return;
  type = from.type;
  number = from.number;
  text = from.text;
  body = from.body;
  params = from.params;
  program = from.program;
  scope = from.scope;
  object = from.object;
  delegate = from.delegate;
}

void VMValue::DropScope() { scope = nullptr; }

const std::u16string& VMValue::Text() const {
  static const std::u16string empty;
  return text ? text->Text() : empty;
}

std::string VMValue::Utf8Text() const { return text ? text->Utf8() : std::string(); }

// The kind is tested before the cast because other kinds keep unrelated objects in the same field.
VMValueStack* VMValue::Array() const {
  return type == ValueKind::Array ? static_cast<VMValueStack*>(object ? object->AsObjectInterface() : nullptr)
                                  : nullptr;
}

IVMObjectInterface* VMValue::ObjectInterface() const { return object ? object->AsObjectInterface() : nullptr; }

// A negative member means the cell has no member name, which is the state Reset leaves.
const std::string& VMValue::MemberName() const {
  static const std::string empty;
  return member >= 0 ? VMAtoms::Utf8(member) : empty;
}

// The delegate is not reported, though ClearRefs drops it, so the collector does not follow a
// cycle that runs through one.
void VMValue::Trace(GcVisitor& visitor) {
  if (object) visitor.Visit(object.get());
  if (scope) visitor.Visit(scope.get());
  if (owner) visitor.Visit(owner.get());
}

void VMValue::ClearRefs() {
  object = nullptr;
  scope = nullptr;
  owner = nullptr;
  delegate = nullptr;
}

const char* ValueTypeName(int32_t type) {
  switch (type) {
    case 0: return "Float";
    case 1: return "String";
    case 2: return "Func";
    case 3: return "Delegate";
    case 4: return "Object";
    case 5: return "Scope";
    case 6: return "Special";
    case 7: return "Null";
    case 8: return "Array";
    default: return "Undefined";
  }
}

// Differs from ValueTypeName in more than wording: 9 is "object" here but "Undefined" there.
const char* TypeOfName(int32_t type) {
  switch (type) {
    case 0: return "number";
    case 1: return "string";
    case 2: return "func";
    case 3: return "internal func";
    case 4: return "internal object";
    case 5: return "scope";
    case 6: return "special";
    case 7: return "null";
    case 8: return "array";
    case 9: return "object";
    default: return "undefined";
  }
}
