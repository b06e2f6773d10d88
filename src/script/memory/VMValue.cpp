/*
 * Builds, copies and rewrites script value cells. A factory starts from a fresh number cell, sets
 * the kind and puts what that kind carries into the cell's one slot. Once an owner or member name
 * is recorded, the slot holds a wrapper with payload and owner together, so code that may meet
 * either form goes through Payload() and SetPayload(). Cells that come to hold an object, scope,
 * array or owner are listed with the collector, which reads them through Trace.
 */
#include "script/memory/VMValue.h"

#include "script/memory/VMKeep.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"
#include "script/memory/VMValueStack.h"

void* VMOwnedPayload::operator new(size_t) { return vmMemory.pools.ownedPayloads.Take(); }
void VMOwnedPayload::operator delete(void* memory) { vmMemory.pools.ownedPayloads.Give(memory); }

Ref<VMValue> VMValue::FromBool(bool b) { return FromNumber(b ? 1.0f : 0.0f); }

Ref<VMValue> VMValue::FromString(std::string_view utf8) { return FromText(Utf8ToUtf16(utf8)); }

Ref<VMValue> VMValue::FromText(std::u16string text) {
  return FromText(text.empty() ? Ref<VMString>() : VMString::Make(std::move(text)));
}

// An empty text is dropped here too, so a string cell made from "" has an empty slot whichever
// overload was used, and Text() supplies the empty string.
Ref<VMValue> VMValue::FromText(Ref<VMString> text) {
  Ref<VMValue> v = New();
  v->type = ValueKind::String;
  if (text && !text->Text().empty()) v->slot_ = std::move(text);
  return v;
}

void* VMFuncParts::operator new(size_t) { return vmMemory.pools.funcParts.Take(); }

// Walks the parameter chain once. For (a, b) it ends with named 2, plain true and both atoms
// stored; for (a, a) the second name clears plain, yet named is still 2. Atoms and mask cover the
// whole list only while plain is true.
VMFuncParts::VMFuncParts(const ParserNode* p, const ParserNode* b, Ref<ScriptProgram> prog)
    : params(p), body(b), program(std::move(prog)) {
  const int32_t arguments = VMNames::Get().arguments;
  plain = true;
  // Every call has "arguments": even a body that never names them may call
  // a function whose this reaches them.
  mask = VMScope::NameBit(arguments);
  for (const ParserNode* n = params; n; n = n->second) {
    const ParserNode* name = n->first;
    // A link without a name is passed over: it is not counted and does not clear plain.
    if (!name) continue;
    if (plain) {
      // The bound is tested before atoms is written, so a ninth name clears plain instead of
      // running past the eight entries.
      bool ok = named < kMaxPlain && name->type == NodeType::Ident && name->atom >= 0 && name->atom != arguments;
      for (size_t i = 0; ok && i < named; ++i) ok = atoms[i] != name->atom;
      if (ok) {
        atoms[named] = name->atom;
        mask |= VMScope::NameBit(name->atom);
      }
      // Once false, plain stays false, and later names are merely counted.
      plain = ok;
    }
    ++named;
  }
  frame = plain && body && body->shape.frameBody;
  // The keeper is remembered because another one may be current when the destructor takes the size
  // off again.
  keeper = VMKeep::Current();
  VMKeep::Count(keeper, static_cast<int64_t>(sizeof(VMFuncParts)));
}
VMFuncParts::~VMFuncParts() { VMKeep::Count(keeper, -static_cast<int64_t>(sizeof(VMFuncParts))); }
void VMFuncParts::operator delete(void* memory) { vmMemory.pools.funcParts.Give(memory); }

Ref<VMValue> VMValue::FromFunc(const ParserNode* params, const ParserNode* body, Ref<ScriptProgram> program) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Func;
  v->slot_ = MakeRef<VMFuncParts>(params, body, std::move(program));
  return v;
}

// Defined here because the cast needs the full VMScope type, which the header only declares.
VMScope* VMValue::Scope() const { return type == ValueKind::Scope ? static_cast<VMScope*>(Payload()) : nullptr; }

Ref<VMValue> VMValue::FromDelegate(Ref<IVMDelegate> d) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Delegate;
  v->slot_ = std::move(d);
  return v;
}

// Lists the cell even when o is none, unlike TrackPayload, which wants a payload first.
Ref<VMValue> VMValue::FromObject(Ref<VMRefCounted> o) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Object;
  v->slot_ = std::move(o);
  v->List();
  return v;
}

Ref<VMValue> VMValue::FromScope(Ref<VMScope> s) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Scope;
  v->slot_ = std::move(s);
  v->List();
  return v;
}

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

// The cells are moved in, not copied, so another holder of one of them sees writes made through
// the array.
Ref<VMValue> VMValue::FromArray(std::vector<Ref<VMValue>> cells) {
  Ref<VMValueStack> stack = VMValueStack::Make();
  stack->FillFrom(std::move(cells));
  return FromStack(std::move(stack));
}

Ref<VMValue> VMValue::FromStack(Ref<VMValueStack> array) {
  Ref<VMValue> v = New();
  v->type = ValueKind::Array;
  v->slot_ = std::move(array);
  v->List();
  return v;
}

// The payload is shared: a copied array value refers to the same VMValueStack, so a push through
// one shows in the other.
Ref<VMValue> VMValue::Copy() const {
  Ref<VMValue> v = New();
  v->type = type;
  v->number = number;
  // The copy gets a wrapper of its own; with a shared one, SetOwner on either cell would change
  // both.
  if (owned_) {
    v->SetOwner(Ref<VMRefCounted>(Owned()->owner), Owned()->member);
    v->SetPayload(Ref<VMRefCounted>(Payload()));
  } else {
    v->slot_ = slot_;
  }
  v->TrackPayload();
  return v;
}

void VMValue::Reset() {
  // A scope stays held, as it always did; every other payload goes.
  Ref<VMRefCounted> keep(type == ValueKind::Scope ? Payload() : nullptr);
  // Drops a wrapper along with its owner and member, while keep holds the scope across that drop.
  // Since the kind becomes Deleted, Scope() then gives none although the cell still holds the
  // scope.
  slot_ = std::move(keep);
  owned_ = false;
  type = ValueKind::Deleted;
}

void VMValue::TakeOver(const VMValue& from) {
  if (&from == this) return;
  type = from.type;
  number = from.number;
  // An existing wrapper stays, and with it this cell's owner and member. Dropping the old payload
  // may release what held `from`, so `from` is not read after this line.
  SetPayload(Ref<VMRefCounted>(from.Payload()));
  TrackPayload();
}

// Switches the slot between its two forms: an owner or an atom of 0 or more needs the wrapper, and
// neither of them means the bare payload.
void VMValue::SetOwner(Ref<VMRefCounted> object, int32_t atom) {
  if (!object && atom < 0) {
    if (owned_) {
      // Takes its own reference first, because replacing slot_ can free the wrapper that holds the
      // payload.
      Ref<VMRefCounted> payload(Payload());
      owned_ = false;
      slot_ = std::move(payload);
    }
    return;
  }
  if (!owned_) {
    Ref<VMOwnedPayload> wrap = MakeRef<VMOwnedPayload>();
    wrap->payload = std::move(slot_);
    slot_ = std::move(wrap);
    owned_ = true;
  }
  Owned()->owner = std::move(object);
  Owned()->member = atom;
  // Even a number cell must be listed once it has an owner, since references can then run in a
  // ring through it.
  if (Owned()->owner) List();
}

// The result refers into the shared text, or to one static empty string, so it must not be used
// after that text is gone.
const std::u16string& VMValue::Text() const {
  static const std::u16string empty;
  const VMString* text = TextObject();
  return text ? text->Text() : empty;
}

std::string VMValue::Utf8Text() const {
  const VMString* text = TextObject();
  return text ? text->Utf8() : std::string();
}

const std::string& VMValue::MemberName() const {
  static const std::string empty;
  return Member() >= 0 ? VMAtoms::Utf8(Member()) : empty;
}

void VMValue::Trace(GcVisitor& visitor) {
  // The wrapper itself is looked through, not visited; what it holds is reported in its place.
  if (owned_) {
    if (Owned()->payload) visitor.Visit(Owned()->payload.get());
    if (Owned()->owner) visitor.Visit(Owned()->owner.get());
  } else if (slot_) {
    visitor.Visit(slot_.get());
  }
}

// The kind is left alone, so a cleared array cell still says Array while Array() gives null.
void VMValue::ClearRefs() {
  slot_ = nullptr;
  owned_ = false;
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

// Differs from ValueTypeName in code 9, which is "object" here and "Undefined" there; Deleted (-1)
// takes the default in both.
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
