// Expression evaluation: dispatch by node type and every operator.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/data/Numbers.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMScope.h"
#include "script/memory/VMValueStack.h"

// Turns the expression nodes of a script's syntax tree into values. Evaluate charges for a node,
// answers leaves directly and hands operators to an Eval method, which evaluates its operands in
// turn. Two-operand arithmetic first tries a peek that yields a bare float without side effects,
// and falls back to full evaluation on a miss. After that the left operand's kind decides: number
// pairs go to ScriptNumbers, native objects to their overload interfaces, scopes to a script
// function found by atom, and texts to rules of their own. Info supplies overload names and
// messages; ScriptRuntimeError does not return, so code after a failed test can rely on the
// condition.
void CheckCellMutable(const VMValue* cell);

namespace {

// What an operator reports and which overloads it looks for.
struct OperatorInfo {
  const char* overload;    // scope overload name
  // It is nullptr for ==, != and !, whose Eval methods answer null operands before they would read
  // it.
  const char* nullText;    // null operand (none: the operator accepts null)
  const char* nativeText;  // no native overload
  const char* scopeText;   // no scope overload
  // It is nullptr for + alone; ApplyBinary returns the joined text for + before reaching the line
  // that reads this.
  const char* stringText;  // text operand (none: the operator takes texts)
};

// The rows are function-local statics, so the returned pointer stays valid for the whole run and
// callers neither own nor copy it. The result is never null, whatever the code, and OverloadAtoms
// depends on that.
const OperatorInfo* Info(int32_t op) {
  static const OperatorInfo kAdd{"add$", "+ operator cannot be used on null objects",
                                 "No + operator overload found for lefthand input object",
                                 "Scope does not contain overload for + operator", nullptr};
  static const OperatorInfo kSubtract{"sub$", "- (minus) operator cannot be used on null objects",
                                      "No - (minus) operator overload found for lefthand input object",
                                      "Scope does not contain overload for - operator",
                                      "- operator is not valid for strings"};
// Adjacent string literals are pasted together, so sym and textWord must be literals, not
// variables. With "<" and "not valid" the last message becomes "< operator is not valid for
// strings".
#define BINARY_INFO(name, overload, sym, textWord)                                               \
  static const OperatorInfo name{overload, sym " operator cannot be used on null objects",       \
                                 "No " sym " operator overload found for lefthand input object", \
                                 "Scope does not contain overload for " sym " operator",         \
                                 sym " operator is " textWord " for strings"};
  BINARY_INFO(kMultiply, "mul$", "*", "not valid")
  BINARY_INFO(kDivide, "div$", "/", "not valid")
  BINARY_INFO(kModulo, "mod$", "%", "not valid")
  BINARY_INFO(kIntDivide, "idiv$", "~/", "not valid")
  BINARY_INFO(kIntModulo, "imod$", "~%", "not valid")
  BINARY_INFO(kLess, "lt$", "<", "not valid")
  BINARY_INFO(kGreater, "gt$", ">", "not valid")
  BINARY_INFO(kLessEqual, "lte$", "<=", "not valid")
  BINARY_INFO(kGreaterEqual, "gte$", ">=", "not valid")
  BINARY_INFO(kAnd, "band$", "&", "not valid")
  BINARY_INFO(kOr, "bor$", "|", "not valid")
  BINARY_INFO(kXor, "xor$", "^", "not valid")
  BINARY_INFO(kShl, "shl$", "<<", "invalid")
  BINARY_INFO(kShr, "shr$", ">>", "invalid")
  BINARY_INFO(kLsr, "lsr$", ">>>", "invalid")
#undef BINARY_INFO
  static const OperatorInfo kEqual{"eq$", nullptr, "No == operator overload found for lefthand input object",
                                   "Scope does not contain overload for == operator",
                                   "== operator can only compare strings to strings and numbers"};
  static const OperatorInfo kNotEqual{"noteq$", nullptr, "No != operator overload found for lefthand input object",
                                      "Scope does not contain overload for != operator",
                                      "!= operator can only compare strings to strings and numbers"};
  // Negation has a name of its own, so a scope that defines only sub$ still faults on a unary
  // minus.
  static const OperatorInfo kNegate{"neg$", "- (negate) operator cannot be used on null objects",
                                    "No - (negate) operator overload found for input object",
                                    "Scope does not contain overload for - (negate) operator",
                                    "- operator is not valid for strings"};
  static const OperatorInfo kNot{"not$", nullptr, "No ! operator overload found for input object",
                                 "Scope does not contain overload for ! operator",
                                 "! operator is not valid for strings"};
  static const OperatorInfo kBitNot{"bnot$", "~ operator cannot be used on null objects",
                                    "No ~ (bitwise not) operator overload found for input object",
                                    "Scope does not contain overload for ~ (bitwise not) operator",
                                    "~ operator is not valid for strings"};
// Prefix and postfix forms share the symbol, so the overload messages add what to tell them apart.
// The null message has the symbol alone and reads the same for ++x and x++.
#define STEP_INFO(name, overload, sym, what)                                                        \
  static const OperatorInfo name{overload, sym " operator cannot be used on null objects",          \
                                 "No " sym " (" what ") operator overload found for input object",  \
                                 "Scope does not contain overload for " sym " (" what ") operator", \
                                 sym " (" what ") operator is not valid for strings"};
  STEP_INFO(kPreInc, "preinc$", "++", "pre-increment")
  STEP_INFO(kPreDec, "predec$", "--", "pre-decrement")
  STEP_INFO(kPostInc, "postinc$", "++", "post-increment")
  STEP_INFO(kPostDec, "postdec$", "--", "post-decrement")
#undef STEP_INFO
  switch (op) {
    case NodeType::Add: return &kAdd;
    case NodeType::Subtract: return &kSubtract;
    case NodeType::Multiply: return &kMultiply;
    case NodeType::Divide: return &kDivide;
    case NodeType::Modulo: return &kModulo;
    case NodeType::IntDivide: return &kIntDivide;
    case NodeType::IntModulo: return &kIntModulo;
    case NodeType::LessThan: return &kLess;
    case NodeType::GreaterThan: return &kGreater;
    case NodeType::LessEqual: return &kLessEqual;
    case NodeType::GreaterEqual: return &kGreaterEqual;
    case NodeType::BitwiseAnd: return &kAnd;
    case NodeType::BitwiseOr: return &kOr;
    case NodeType::BitwiseXor: return &kXor;
    case NodeType::ShiftLeft: return &kShl;
    case NodeType::ShiftRight: return &kShr;
    case NodeType::LogicalShiftRight: return &kLsr;
    case NodeType::Equal: return &kEqual;
    case NodeType::NotEqual: return &kNotEqual;
    case NodeType::Negate: return &kNegate;
    case NodeType::BoolNot: return &kNot;
    case NodeType::BitwiseNot: return &kBitNot;
    case NodeType::PreIncrement: return &kPreInc;
    case NodeType::PreDecrement: return &kPreDec;
    case NodeType::PostIncrement: return &kPostInc;
    // PostDecrement has no case of its own and arrives here, together with every code that is no
    // overloadable operator.
    default: return &kPostDec;
  }
}

// The overload names' atoms by operator code: interned once, then constant.
struct OverloadAtoms {
  // The node type code is itself the index, so an operator's code must lie in 0 to 79. Codes
  // without an operator of their own hold the atom of postdec$, because Info falls back to that
  // row.
  int32_t atoms[80];
  OverloadAtoms() {
    for (int32_t code = 0; code < 80; ++code) atoms[code] = VMAtoms::InternUtf8(Info(code)->overload);
  }
};

// The table is built on the first call, and the language guarantees that this happens once even
// with several threads. Later calls cost one array read instead of interning a name.
int32_t OverloadAtom(int32_t op) {
  static const OverloadAtoms table;
  return table.atoms[op];
}

// A native object's overload of a two-operand operator; false when it has none.
bool NativeBinary(int32_t op, VMRefCounted* object, VMScope& scope, const Ref<VMValue>& right, Ref<VMValue>& out) {
  // A null object counts as having no overload, so the caller reports it with the same nativeText
  // message.
  if (!object) return false;
// The macro expands to a complete case body that returns on both paths, so the cases below need no
// break and cannot fall into one another. dynamic_cast gives null when the object does not
// implement the interface.
#define TRY(Interface)                              \
  if (auto* o = dynamic_cast<Interface*>(object)) { \
    out = o->Apply(scope, right);                   \
    return true;                                    \
  }                                                 \
  return false;
  switch (op) {
    case NodeType::Add: TRY(IVMOverloadPlus)
    case NodeType::Subtract: TRY(IVMOverloadMinus)
    case NodeType::Multiply: TRY(IVMOverloadTimes)
    case NodeType::Divide: TRY(IVMOverloadDivBy)
    case NodeType::Modulo: TRY(IVMOverloadModulo)
    case NodeType::IntDivide: TRY(IVMOverloadIntDivBy)
    case NodeType::IntModulo: TRY(IVMOverloadIntModulo)
    case NodeType::LessThan: TRY(IVMOverloadLessThan)
    case NodeType::GreaterThan: TRY(IVMOverloadGreaterThan)
    case NodeType::LessEqual: TRY(IVMOverloadLessThanEqual)
    case NodeType::GreaterEqual: TRY(IVMOverloadGreaterThanEqual)
    case NodeType::Equal: TRY(IVMOverloadEqual)
    case NodeType::NotEqual: TRY(IVMOverloadNotEqual)
    case NodeType::BitwiseAnd: TRY(IVMOverloadBitwiseAnd)
    case NodeType::BitwiseOr: TRY(IVMOverloadBitwiseOr)
    case NodeType::BitwiseXor: TRY(IVMOverloadBitwiseXor)
    case NodeType::ShiftLeft:
    case NodeType::ShiftRight:
    case NodeType::LogicalShiftRight: TRY(IVMOverloadShr)
    default: return false;
  }
#undef TRY
}

// Follows the contract of NativeBinary without a right operand: out is written only when the
// result is true. Prefix and postfix steps ask for different interfaces, and what the object
// returns becomes the value of the expression.
bool NativeUnary(int32_t op, VMRefCounted* object, VMScope& scope, Ref<VMValue>& out) {
  if (!object) return false;
#define TRY(Interface)                              \
  if (auto* o = dynamic_cast<Interface*>(object)) { \
    out = o->Apply(scope);                          \
    return true;                                    \
  }                                                 \
  return false;
  switch (op) {
    case NodeType::Negate: TRY(IVMOverloadNegate)
    case NodeType::BoolNot: TRY(IVMOverloadBoolNot)
    case NodeType::BitwiseNot: TRY(IVMOverloadBitwiseNot)
    case NodeType::PreIncrement: TRY(IVMOverloadPreIncrement)
    case NodeType::PreDecrement: TRY(IVMOverloadPreDecrement)
    case NodeType::PostIncrement: TRY(IVMOverloadPostIncrement)
    case NodeType::PostDecrement: TRY(IVMOverloadPostDecrement)
    default: return false;
  }
#undef TRY
}

// The text of a value as concatenation and comparison see it.
std::u16string TextForm(const Val& v) {
  if (v.Type() == ValueKind::Number) return NumberTextU16(v.Num());
  if (v.Type() == ValueKind::String) return v.CellPtr()->Text();
  // Any other kind reads as empty text, so "ab" + an array gives "ab". Null operands do not get
  // here from ApplyBinary, which faults on them first.
  return {};
}

// Whether two values read as the same text (numbers by their text form),
// compared in place and paid by the shorter length.
bool SameText(const Val& left, const Val& right) {
  // These buffers hold the text of a number operand. They must be declared ahead of a and b and
  // outlive the comparison, because those references may be bound to them.
  std::u16string leftNumber;
  std::u16string rightNumber;
  const std::u16string& a = left.Type() == ValueKind::String ? left.CellPtr()->Text() : (leftNumber = TextForm(left));
  const std::u16string& b =
      right.Type() == ValueKind::String ? right.CellPtr()->Text() : (rightNumber = TextForm(right));
  // Charged before comparing. Texts of different length are unequal without a full scan, so the
  // shorter length bounds the work.
  ScriptLimits::ChargeWork(static_cast<int64_t>(std::min(a.size(), b.size())));
  return a == b;
}

// Truncates first, so 0.9 and -5 are false while 1 and 1.5 are true. NaN truncates to 0 and is
// false as well.
bool LogicalTruth(float x) { return ToIntChecked(x) >= 1; }

inline Val NumberRule(int32_t op, float l, float r) { return Val::Number(ScriptNumbers::Apply(op, l, r)); }

[[noreturn]] void DivisionByZero() { ScriptRuntimeError("Division by 0 error"); }

}  // namespace

float ScriptNumbers::Modulo(float l, float r) {
  // Negative zero compares equal to zero and faults too. A NaN on either side passes this test,
  // fails the range test below and comes out of fmod as NaN.
  if (r == 0.0f) DivisionByZero();
  // Below 2^24 a float is whole exactly when it survives the trip through int.
  if (std::fabs(l) < 16777216.0f && std::fabs(r) < 16777216.0f && static_cast<float>(static_cast<int32_t>(l)) == l &&
      static_cast<float>(static_cast<int32_t>(r)) == r) {
    // Whole numbers: the integer remainder is fmod's exact result (its
    // zero keeps the left side's sign).
    const auto rem = static_cast<float>(static_cast<int32_t>(l) % static_cast<int32_t>(r));
    // Integer zero has no sign, so it is put back: -4 % 2 gives -0, as fmod would. A nonzero
    // remainder already has the left side's sign, as in -7 % 3 = -1.
    return rem == 0.0f ? std::copysign(0.0f, l) : rem;
  }
  // Fractions and large values come here, for example 5.5 % 2 = 1.5. Widening a float to double
  // loses nothing.
  return static_cast<float>(std::fmod(static_cast<double>(l), static_cast<double>(r)));
}

// Prepares a modulo by a literal so that the quotient can be had with a multiplication and a shift
// instead of a division. An empty result means the literal does not qualify; ScriptPeek::Binary
// recognises that by a zero multiplier.
ScriptReciprocal ScriptNumbers::Reciprocal(const ParserNode* literal) {
  if (literal->type != NodeType::Float) return {};
  // The divisor's sign can be dropped because a remainder takes its sign from the left side alone.
  const float d = std::fabs(literal->number);
  // The range test is written negated so that NaN fails it, and it runs before the cast so that
  // the cast stays in range. Zero, fractions and values from 2^24 up get no shortcut.
  if (!(d >= 1.0f && d < 16777216.0f) || static_cast<float>(static_cast<int32_t>(d)) != d) return {};
  ScriptReciprocal r;
  r.divisor = static_cast<uint32_t>(d);
  // Finds the smallest k with 2^k at or above the divisor; for 10 that is 4, since 8 is too small
  // and 16 is enough.
  int k = 0;
  while ((uint32_t{1} << k) < r.divisor) ++k;
  // The 24 extra bits cover left sides below 2^24: the error from rounding the multiplier up then
  // stays too small to change the quotient. The largest shift is 48, which fits the byte.
  r.shift = static_cast<uint8_t>(24 + k);
  // Adding divisor - 1 rounds the division up. For 10 the shift is 28 and the multiplier 26843546;
  // 37 * 26843546 >> 28 is 3, which leaves 37 - 30 = 7.
  r.multiplier = ((uint64_t{1} << r.shift) + r.divisor - 1) / r.divisor;
  return r;
}

// Integer operators: both sides truncated (NaN 0, out of range saturated),
// results wrapped to 32 bits, shift counts taken modulo 32.
float ScriptNumbers::Integer(int32_t op, float l, float r) {
  const int32_t li = ToIntChecked(l);
  const int32_t ri = ToIntChecked(r);
  // Shifts work on the unsigned copy so that bits moved through the sign position are well defined
  // and >>> fills with zeros.
  const auto u = static_cast<uint32_t>(li);
  const int shift = ri & 31;
  switch (op) {
    case NodeType::IntDivide:
      // The test is on the truncated divisor, so 5 ~/ 0.5 faults just as 5 ~/ 0 does.
      if (ri == 0) DivisionByZero();
      // Divides in 64 bits because -2147483648 / -1 is 2147483648, which overflows int32_t. The
      // casts wrap it back to -2147483648.
      return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(int64_t{li} / ri)));
    case NodeType::IntModulo:
      if (ri == 0) DivisionByZero();
      // The same pair of operands would overflow in a 32-bit remainder too; in 64 bits it is
      // simply 0.
      return static_cast<float>(static_cast<int32_t>(int64_t{li} % ri));
    case NodeType::BitwiseAnd: return static_cast<float>(li & ri);
    // The result goes back into a float, which holds whole numbers exactly only up to 2^24:
    // 16777216 | 1 is 16777217 as an integer but returns as 16777216.
    case NodeType::BitwiseOr: return static_cast<float>(li | ri);
    case NodeType::BitwiseXor: return static_cast<float>(li ^ ri);
    case NodeType::ShiftLeft: return static_cast<float>(static_cast<int32_t>(u << shift));
    // Shifts the signed value, so the sign is kept: -8 >> 1 is -4.
    case NodeType::ShiftRight: return static_cast<float>(li >> shift);
    // For example -1 >>> 28 is 15, while a count of 0 or 32 leaves -1 as it is.
    case NodeType::LogicalShiftRight: return static_cast<float>(shift == 0 ? li : static_cast<int32_t>(u >> shift));
    default: return 0.0f;
  }
}

// Division by either zero is a fault rather than an infinity. A NaN divisor is not equal to zero
// and gives NaN.
float ScriptNumbers::Divide(float l, float r) {
  if (r == 0.0f) DivisionByZero();
  return l / r;
}

// Calls the script function that target holds under overloadAtom. The left operand is passed along
// as the first argument, so a binary overload receives (left, right) and a unary one, where right
// is null, just (left). Arguments must be cells, so ToCell is applied to both.
Ref<VMValue> VMScope::CallScopeOverload(VMScope* target, int32_t overloadAtom, const Val& left, const Val* right,
                                        const char* missingMessage) {
  if (!target) ScriptRuntimeError("Left-hand scope is null");
  // The Ref holds the function across the call, during which the script may change target's
  // variables.
  Ref<VMValue> function(target->FindOwn(overloadAtom));
  if (!function) ScriptRuntimeError(missingMessage);
  VMArgs arguments;
  arguments.push_back(left.ToCell());
  if (right) arguments.push_back(right->ToCell());
  return target->CallValue(*function, arguments);
}

Val VMScope::MakeNullVariable(const ParserNode* n) {
  Ref<VMValue> null = VMValue::NewNull();
  // Must come before the move in the return, which leaves the local Ref empty.
  SetVariable(n->atom, null);
  return Val::Cell(std::move(null));
}

// A missing node gives an empty Val, which callers test with IsNone and which is distinct from the
// script's own null.
Val VMScope::Evaluate(const ParserNode* n) {
  if (!n) return Val();
  // Every node evaluated pays: work inside one statement grows with it.
  ScriptLimits::ChargeNode();
  // Literals and calls are settled ahead of the stack check: a literal recurses no further, so the
  // commonest leaves skip that cost.
  switch (n->type) {
    case NodeType::Float: return Val::Number(n->number);
    case NodeType::String:
      // A literal is held to the length a built text may have.
      if (n->text) ScriptLimits::CheckTextLength(n->text->Text().size());
      return Val::Cell(VMValue::FromText(n->text));
    case NodeType::Ident: return EvalName(n);
    case NodeType::This: return Val::Cell(ThisValue());
    case NodeType::Null: return Val::Cell(VMValue::NewNull());
    case NodeType::FuncCall: return EvalCall(n, nullptr);  // a call checks the stack itself
    default: break;
  }
  // Each nested operator re-enters Evaluate, so a deeply nested expression uses native stack at
  // every level. Checking here covers every node type in the second switch.
  ScriptLimits::CheckStack();
  switch (n->type) {
    case NodeType::Add:
    case NodeType::Subtract:
    case NodeType::Multiply:
    case NodeType::Divide:
    case NodeType::Modulo:
    case NodeType::IntDivide:
    case NodeType::IntModulo:
    case NodeType::LessThan:
    case NodeType::GreaterThan:
    case NodeType::LessEqual:
    case NodeType::GreaterEqual:
    case NodeType::BitwiseAnd:
    case NodeType::BitwiseOr:
    case NodeType::BitwiseXor:
    case NodeType::ShiftLeft:
    case NodeType::ShiftRight:
    case NodeType::LogicalShiftRight: return EvalBinary(n);
    // Equality has its own path because null is a legal operand there, whereas ApplyBinary faults
    // on it.
    case NodeType::Equal:
    case NodeType::NotEqual: return EvalEquality(n);
    case NodeType::StrictEqual:
    case NodeType::StrictNotEqual: return EvalStrictEquality(n);
    case NodeType::BoolAnd: return EvalBoolAnd(n);
    case NodeType::BoolOr: return EvalBoolOr(n);
    case NodeType::Negate:
    case NodeType::BoolNot:
    case NodeType::BitwiseNot: return EvalUnary(n);
    case NodeType::PreIncrement:
    case NodeType::PreDecrement:
    case NodeType::PostIncrement:
    case NodeType::PostDecrement: return EvalIncrement(n);
    case NodeType::Assignment: return EvalAssignment(n);
    case NodeType::Reference: return EvalReference(n);
    case NodeType::ScopeVariable: return EvalVarDeclaration(n);
    case NodeType::If: return EvalConditional(n);
    case NodeType::ScopeAccessor: return EvalMemberAccess(n, false);
    case NodeType::Func: return EvalFunctionLiteral(n);
    case NodeType::ArrayAccessor: return EvalIndex(n, nullptr);
    case NodeType::TypeCast: return EvalCast(n);
    case NodeType::Contains: return EvalHas(n);
    case NodeType::ArrayOfExpressions: return EvalArrayLiteral(n);
    case NodeType::ScopeObject: return EvalObjectLiteral(n);
    // Reached by node types that are not expressions and by a new expression type until it gets a
    // case above.
    default: ScriptRuntimeError(std::string("Missing Eval-rule for ") + ParserNode::TypeName(n->type));
  }
}

// The peeks of operators and element reads, one made per operator and
// operand kind: a literal or a name operand is read in place, any other
// peekable operand through its own peek.
struct ScriptPeek {
  // The operand readers share one static signature, so the templates below can take them as type
  // parameters. Literals and names are then read without a call through a function pointer; Other
  // needs one.
  struct Literal {
    static float Get(VMScope&, const ParserNode* n) { return n->number; }
  };
  struct Name {
    static float Get(VMScope& scope, const ParserNode* n) {
      // NumberCell gives null when the name cannot be read as a number. The miss travels inside
      // the float as reserved NaN bits, so it has to be tested with IsPeekMiss; comparing with ==
      // would never match.
      const VMValue* cell = scope.NumberCell(n);
      return cell ? cell->number : PeekMiss();
    }
  };
  struct Other {
    // Relies on the child having its peekFn set by the time this runs.
    static float Get(VMScope& scope, const ParserNode* n) { return n->shape.peekFn(scope, n); }
  };
  // A literal needs no test: one holding the miss's bits gives the same
  // (quiet) NaN here as the full rule would.
  template <class C>
  static bool Missed(float x) {
    return !std::is_same_v<C, Literal> && IsPeekMiss(x);
  }

  // Comparisons give 1 or 0, and 0 whenever a side is NaN. The final branch takes any operator not
  // named above it, so an operator added to Choose with its own Op needs a branch here, or it
  // would be compared as >=.
  template <int32_t Op>
  static float Apply(float l, float r) {
    if constexpr (Op == NodeType::Add)
      return l + r;
    else if constexpr (Op == NodeType::Subtract)
      return l - r;
    else if constexpr (Op == NodeType::Multiply)
      return l * r;
    else if constexpr (Op == NodeType::Divide)
      return ScriptNumbers::Divide(l, r);
    else if constexpr (Op == NodeType::Modulo)
      return ScriptNumbers::Modulo(l, r);
    else if constexpr (Op == NodeType::LessThan)
      return l < r ? 1.0f : 0.0f;
    else if constexpr (Op == NodeType::GreaterThan)
      return l > r ? 1.0f : 0.0f;
    else if constexpr (Op == NodeType::LessEqual)
      return l <= r ? 1.0f : 0.0f;
    else
      return l >= r ? 1.0f : 0.0f;
  }

  // Op 0: the node's own operator, applied by the general rule.
  template <int32_t Op, class L, class R>
  static float Binary(VMScope& scope, const ParserNode* n) {
    // A miss on either side is returned unchanged as this node's result, so it climbs through
    // nested peeks to PeekNumber, which then reports failure to EvalBinary.
    const float l = L::Get(scope, n->first);
    if (Missed<L>(l)) return l;
    const float r = R::Get(scope, n->second);
    if (Missed<R>(r)) return r;
    if constexpr (Op == NodeType::Modulo && std::is_same_v<R, Literal>) {
      // A literal 0 has no reciprocal and goes on to Modulo, which raises the division fault.
      // Raising it inside a peek is harmless to the order of things, since both operands are
      // already known to be numbers.
      if (n->shape.reciprocal.multiplier) return ScriptNumbers::ModuloBy(l, r, n->shape.reciprocal);
    }
    // With Op 0 the template's constant says nothing, so the operator is taken from the node at
    // run time.
    return Op ? Apply<Op>(l, r) : ScriptNumbers::Apply(n->type, l, r);
  }

  template <class C>
  static float Negate(VMScope& scope, const ParserNode* n) {
    const float x = C::Get(scope, n->first);
    // The miss must be passed on as it is: negating it would flip the sign bit and alter the
    // pattern that IsPeekMiss looks for.
    return Missed<C>(x) ? x : -x;
  }

  // An element read of an array variable with a number index in range.
  template <class I>
  static float Element(VMScope& scope, const ParserNode* n) {
    // Only looks the variable up and creates nothing, so a miss leaves no trace for the full rule
    // to stumble on.
    const VMValue* container = scope.LookupNode(n->first);
    if (!container || container->type != ValueKind::Array) return PeekMiss();
    const float index = I::Get(scope, n->second);
    if (Missed<I>(index)) return index;
    const VMValueStack* array = container->Array();
    // Truncation; whatever is not a plausible position goes the checked way.
    const int32_t at = index >= 0.0f && index < 2147483648.0f ? static_cast<int32_t>(index) : ToIntChecked(index);
    // An index such as -0.5 truncates to 0 and reads the first element, while -1 or an index at or
    // past the length misses and leaves the outcome to EvalIndex.
    if (!array || at < 0 || static_cast<size_t>(at) >= array->Length()) return PeekMiss();
    const VMValue* element = array->elements[static_cast<size_t>(at)].get();
    // Empty slots and elements of other kinds miss too, because a peek can only deliver a number.
    return element && element->type == ValueKind::Number ? element->number : PeekMiss();
  }

  template <int32_t Op, class L>
  static PeekFn ForRight(const ParserNode* r) {
    // The operand's kind is fixed into the chosen function here, so it must not change afterwards
    // without choosing again.
    if (r->shape.peek == PeekKind::Literal) return &Binary<Op, L, Literal>;
    if (r->shape.peek == PeekKind::Name) return &Binary<Op, L, Name>;
    return &Binary<Op, L, Other>;
  }
  template <int32_t Op>
  static PeekFn ForOperands(const ParserNode& n) {
    if (n.first->shape.peek == PeekKind::Literal) return ForRight<Op, Literal>(n.second);
    if (n.first->shape.peek == PeekKind::Name) return ForRight<Op, Name>(n.second);
    return ForRight<Op, Other>(n.second);
  }
  // Picks the function matching a node's operator and operand kinds, so no kind is tested while
  // the script runs. The children's shape.peek must be filled in first, which means working from
  // the leaves upward. nullptr marks a node that cannot be peeked.
  static PeekFn Choose(const ParserNode& n) {
    switch (n.shape.peek) {
      case PeekKind::Literal: return &Literal::Get;
      case PeekKind::Name: return &Name::Get;
      case PeekKind::Negate:
        if (n.first->shape.peek == PeekKind::Literal) return &Negate<Literal>;
        if (n.first->shape.peek == PeekKind::Name) return &Negate<Name>;
        return &Negate<Other>;
      case PeekKind::Element:
        if (n.second->shape.peek == PeekKind::Literal) return &Element<Literal>;
        if (n.second->shape.peek == PeekKind::Name) return &Element<Name>;
        return &Element<Other>;
      // Here x + 1 is treated like any other binary node and gets Binary<Add, Name, Literal>.
      case PeekKind::NameOpLiteral:
      case PeekKind::Binary: break;
      default: return nullptr;
    }
    switch (n.type) {
      case NodeType::Add: return ForOperands<NodeType::Add>(n);
      case NodeType::Subtract: return ForOperands<NodeType::Subtract>(n);
      case NodeType::Multiply: return ForOperands<NodeType::Multiply>(n);
      case NodeType::Divide: return ForOperands<NodeType::Divide>(n);
      case NodeType::Modulo: return ForOperands<NodeType::Modulo>(n);
      case NodeType::LessThan: return ForOperands<NodeType::LessThan>(n);
      case NodeType::GreaterThan: return ForOperands<NodeType::GreaterThan>(n);
      case NodeType::LessEqual: return ForOperands<NodeType::LessEqual>(n);
      case NodeType::GreaterEqual: return ForOperands<NodeType::GreaterEqual>(n);
      // The integer operators share one set of functions. Each operator with its own Op costs nine
      // instantiations, three left readers times three right ones.
      default: return ForOperands<0>(n);
    }
  }
};

PeekFn ChoosePeekFn(const ParserNode& node) { return ScriptPeek::Choose(node); }

Val VMScope::EvalBinary(const ParserNode* n) {
  const int32_t op = n->type;
  {
    // Operands that are plain numbers (literals, number variables, small
    // arithmetic over them) are read without touching their cells. Peeking
    // has no side effects, so on a miss the full rule below starts afresh.
    float number;
    if (PeekNumber(n, number)) return Val::Number(number);
  }
  // Calls as operands (fib(n - 1) + fib(n - 2)) go straight to the call.
  auto operand = [this](const ParserNode* e) {
    return e && e->type == NodeType::FuncCall ? EvalCall(e, nullptr) : Evaluate(e);
  };
  // Separate statements fix the order, left before right, which scripts can observe when operands
  // are calls. Both sides are evaluated for every operator handled here.
  Val left = operand(n->first);
  Val right = operand(n->second);
  if (left.Type() == ValueKind::Number && right.Type() == ValueKind::Number)
    return NumberRule(op, left.Num(), right.Num());
  return ApplyBinary(op, left, right);
}

// Applies a two-operand operator to values already evaluated. The order of the tests is the rule:
// number pair, null, native object on the left, scope on the left, then text. Overloads are sought
// on the left operand alone, so "ab" + a scope joins texts and does not call the scope's add$.
Val VMScope::ApplyBinary(int32_t op, const Val& left, const Val& right) {
  const int32_t lt = left.Type();
  const int32_t rt = right.Type();
  if (lt == ValueKind::Number && rt == ValueKind::Number) return NumberRule(op, left.Num(), right.Num());
  const OperatorInfo* info = Info(op);
  // Tested before the overloads, so a native or scope overload is not handed a null operand from
  // here.
  if (left.IsNoneOrNull() || right.IsNoneOrNull()) ScriptRuntimeError(info->nullText);
  if (lt == ValueKind::Object) {
    Ref<VMValue> out;
    if (!NativeBinary(op, left.CellPtr()->Object(), *this, right.ToCell(), out)) ScriptRuntimeError(info->nativeText);
    return Val::Cell(std::move(out));
  }
  if (lt == ValueKind::Scope)
    return Val::Cell(CallScopeOverload(left.CellPtr()->Scope(), OverloadAtom(op), left, &right, info->scopeText));
  if (lt == ValueKind::String || rt == ValueKind::String) {
    if (op == NodeType::Add) {
      std::u16string text = TextForm(left);
      const std::u16string rightText = TextForm(right);
      // The limits see the final length before the append allocates it, so an oversized result is
      // stopped before it is built.
      ScriptLimits::CheckTextLength(text.size() + rightText.size());
      ScriptLimits::BuildText(text.size() + rightText.size());
      ScriptLimits::ChargeWork(static_cast<int64_t>(text.size() + rightText.size()));
      text += rightText;
      return Val::Cell(VMValue::FromText(std::move(text)));
    }
    if (op == NodeType::Multiply) {
      if ((lt & rt) != 0) ScriptRuntimeError(info->stringText);
      // Repetition works with the number on either side: "ab" * 3 and 3 * "ab" both give "ababab".
      // The count is truncated, so 2.9 repeats twice.
      const int32_t count = ToIntChecked(lt == ValueKind::Number ? left.Num() : right.Num());
      const std::u16string& unit = lt == ValueKind::Number ? right.CellPtr()->Text() : left.CellPtr()->Text();
      std::u16string text;
      // A zero or negative count, or an empty unit, gives empty text. The test also keeps a
      // negative count from turning into a huge size_t in the lines below.
      if (count > 0 && !unit.empty()) {
        ScriptLimits::CheckTextLength(static_cast<size_t>(count) * unit.size());
        ScriptLimits::BuildText(static_cast<size_t>(count) * unit.size());
        ScriptLimits::ChargeWork(static_cast<int64_t>(count) * static_cast<int64_t>(unit.size()));
        // Reserving the full length once keeps the loop from reallocating as it grows.
        text.reserve(static_cast<size_t>(count) * unit.size());
        for (int32_t i = 0; i < count; ++i) text += unit;
      }
      return Val::Cell(VMValue::FromText(std::move(text)));
    }
    // Text under any operator but + and * ends here, ordering included: "a" < "b" is a fault.
    ScriptRuntimeError(info->stringText);
  }
  return NumberRule(op, left.Num(), right.Num());
}

// Null is settled before any overload is asked: null == null is 1 and null == 0 is 0, even when
// the other side is an object or scope with an overload.
Val VMScope::EvalEquality(const ParserNode* n) {
  const bool equal = n->type == NodeType::Equal;
  Val left = Evaluate(n->first);
  Val right = Evaluate(n->second);
  // One test serves both operators: for != equal is false, so same = false matches it and gives 1.
  auto result = [equal](bool same) { return Val::Number(same == equal ? 1.0f : 0.0f); };
  if (left.IsNoneOrNull()) return result(right.IsNoneOrNull());
  if (right.IsNoneOrNull()) return result(false);
  const OperatorInfo* info = Info(n->type);
  const int32_t lt = left.Type();
  const int32_t rt = right.Type();
  if (lt == ValueKind::Object) {
    Ref<VMValue> out;
    if (!NativeBinary(n->type, left.CellPtr()->Object(), *this, right.ToCell(), out))
      ScriptRuntimeError(info->nativeText);
    // The overload's value is returned as it is, not reduced to 0 or 1. != asks for its own
    // overload and does not negate the one for ==.
    return Val::Cell(std::move(out));
  }
  if (lt == ValueKind::Scope)
    return Val::Cell(CallScopeOverload(left.CellPtr()->Scope(), OverloadAtom(n->type), left, &right, info->scopeText));
  if (lt == ValueKind::String || rt == ValueKind::String) {
    auto comparable = [](int32_t t) { return t == ValueKind::String || t == ValueKind::Number; };
    // Text may meet only text or a number, which SameText then compares by its text form. Text
    // against an array is a fault, not inequality.
    if (!comparable(lt) || !comparable(rt)) ScriptRuntimeError(info->stringText);
    return result(SameText(left, right));
  }
  return result(left.Num() == right.Num());
}

// Compares without conversion, so 1 === "1" is 0 because the kinds differ, where == would compare
// their texts.
Val VMScope::EvalStrictEquality(const ParserNode* n) {
  const bool equal = n->type == NodeType::StrictEqual;
  Val left = Evaluate(n->first);
  Val right = Evaluate(n->second);
  auto result = [equal](bool same) { return Val::Number(same == equal ? 1.0f : 0.0f); };
  if (left.IsNoneOrNull()) return result(right.IsNoneOrNull());
  if (right.IsNoneOrNull()) return result(false);
  const int32_t lt = left.Type();
  const int32_t rt = right.Type();
  // Stands before the kind test, so an object on the left faults whatever the right side is.
  // Scopes are tested after it, so a scope against a number is plainly unequal.
  if (lt == ValueKind::Object)
    ScriptRuntimeError(equal ? "=== operator overload not implemeted yet" : "!== operator overload not implemeted yet");
  if (lt != rt) return result(false);
  if (lt == ValueKind::String) return result(SameText(left, right));
  if (lt == ValueKind::Number) return result(left.Num() == right.Num());
  if (lt == ValueKind::Scope)
    ScriptRuntimeError(equal ? "=== not implemented for scopes yet" : "!== not implemented for scopes yet");
  return Val();
}

Val VMScope::EvalBoolAnd(const ParserNode* n) {
  Val a = Evaluate(n->first);
  if (a.IsNoneOrNull()) return Val::Number(0);
  if (a.Type() == ValueKind::Number) {
    // Returns without evaluating the right side, so its calls and assignments do not happen.
    if (!LogicalTruth(a.Num())) return Val::Number(0);
    Val b = Evaluate(n->second);
    if (b.IsNone()) return Val::Number(0);
    if (b.Type() != ValueKind::Number)
      ScriptRuntimeError(std::string("&& operator cannot be used on righthand input of type ") +
                         ValueTypeName(b.Type()));
    return Val::Number(LogicalTruth(b.Num()) ? 1.0f : 0.0f);
  }
  // After an object the right side is evaluated for its presence alone; its value is not looked
  // at.
  if (a.Type() == ValueKind::Object) return Val::Number(Evaluate(n->second).IsNone() ? 0.0f : 1.0f);
  // Text, arrays and scopes on the left count as false, and the right side is not evaluated.
  return Val::Number(0);
}

Val VMScope::EvalBoolOr(const ParserNode* n) {
  Val a = Evaluate(n->first);
  // With no left value the right side decides alone. Other kinds give 0 or 1 here, whereas after a
  // false number they fault.
  if (a.IsNone()) {
    Val b = Evaluate(n->second);
    if (b.Type() == ValueKind::Number) return Val::Number(LogicalTruth(b.Num()) ? 1.0f : 0.0f);
    return Val::Number(b.Type() == ValueKind::Object ? 1.0f : 0.0f);
  }
  if (a.Type() == ValueKind::Number) {
    // A true left side settles the result, and the right side is not evaluated.
    if (LogicalTruth(a.Num())) return Val::Number(1);
    Val b = Evaluate(n->second);
    if (b.IsNone()) return Val::Number(0);
    if (b.Type() != ValueKind::Number)
      ScriptRuntimeError(std::string("|| operator cannot be used on righthand input of type ") +
                         ValueTypeName(b.Type()));
    return Val::Number(LogicalTruth(b.Num()) ? 1.0f : 0.0f);
  }
  // An internal object counts as true; null and every other kind as false.
  return Val::Number(a.Type() == ValueKind::Object ? 1.0f : 0.0f);
}

Val VMScope::EvalUnary(const ParserNode* n) {
  const int32_t op = n->type;
  Val v = Evaluate(n->first);
  const OperatorInfo* info = Info(op);
  if (v.IsNoneOrNull()) {
    // !null is 1, which is why the row for ! needs no nullText.
    if (op == NodeType::BoolNot) return Val::Number(1);
    ScriptRuntimeError(info->nullText);
  }
  const int32_t t = v.Type();
  if (t == ValueKind::Object) {
    Ref<VMValue> out;
    if (!NativeUnary(op, v.CellPtr()->Object(), *this, out)) ScriptRuntimeError(info->nativeText);
    return Val::Cell(std::move(out));
  }
  if (t == ValueKind::Scope)
    return Val::Cell(CallScopeOverload(v.CellPtr()->Scope(), OverloadAtom(op), v, nullptr, info->scopeText));
  if (t == ValueKind::String) ScriptRuntimeError(info->stringText);
  const float x = v.Num();
  if (op == NodeType::Negate) return Val::Number(-x);
  // Looks at the lowest bit of the truncated number: !1 is 0, !0 is 1, and !0.5 is 1 because 0.5
  // truncates to 0.
  if (op == NodeType::BoolNot) return Val::Number((ToIntChecked(x) & 1) ? 0.0f : 1.0f);
  // Truncates before inverting, so ~5 is -6 and ~2.7 is -3.
  return Val::Number(static_cast<float>(~ToIntChecked(x)));
}

// Prefix and postfix change the operand in the same way and differ only in the value returned. The
// operand is evaluated once, and the cell that comes back is the one written to. Objects and
// scopes take over the whole operation through their overloads.
Val VMScope::EvalIncrement(const ParserNode* n) {
  const int32_t op = n->type;
  Val v = Evaluate(n->first);
  const OperatorInfo* info = Info(op);
  if (v.IsNoneOrNull()) ScriptRuntimeError(info->nullText);
  const int32_t t = v.Type();
  if (t == ValueKind::Object) {
    Ref<VMValue> out;
    if (!NativeUnary(op, v.CellPtr()->Object(), *this, out)) ScriptRuntimeError(info->nativeText);
    return Val::Cell(std::move(out));
  }
  if (t == ValueKind::Scope)
    return Val::Cell(CallScopeOverload(v.CellPtr()->Scope(), OverloadAtom(op), v, nullptr, info->scopeText));
  if (t == ValueKind::String) ScriptRuntimeError(info->stringText);
  const bool up = op == NodeType::PreIncrement || op == NodeType::PostIncrement;
  const bool prefix = op == NodeType::PreIncrement || op == NodeType::PreDecrement;
  float now;
  // An immediate number has no cell behind it, so nothing is stored and only the result is worked
  // out.
  if (v.IsImmediate()) {
    now = v.Num() + (up ? 1.0f : -1.0f);
  } else {
    VMValue* cell = v.CellPtr();
    // Must precede the write, so that a cell which may not change is still untouched when the
    // check faults.
    CheckCellMutable(cell);
    cell->number = cell->number + (up ? 1.0f : -1.0f);
    now = cell->number;
    // A cell with an owner stands for a member of a native object. The new number is also handed
    // to the object's Set, since changing the cell alone would not tell the object.
    if (cell->Owner()) {
      if (IVMObjectInterface* owner = cell->Owner()->AsObjectInterface())
        owner->Set(*this, cell->MemberName(), v.CellRef());
    }
  }
  if (prefix) return Val::Number(now);
  // The old value is worked back from the new one: x++ with x = 5 stores 6 and returns 6 - 1 = 5.
  return Val::Number(up ? now - 1.0f : now + 1.0f);
}

Val VMScope::EvalReference(const ParserNode* n) {
  Val v = Evaluate(n->first);
  if (v.IsNoneOrNull()) ScriptRuntimeError("& (reference) operator cannot be used on null objects");
  Ref<VMValue> cell = v.ToCell();
  // The mark sits on the cell itself, not on this expression, and so outlasts it. StoreIntoCell
  // clears it when the cell is the source of a member or index assignment.
  cell->isReference = true;
  return Val::Cell(std::move(cell));
}

namespace {
// Stores a value into a cell in place (member and index assignment).
void StoreIntoCell(VMValue* cell, const Val& value) {
  // Only an absent value is refused; the script's null is a value and may be stored.
  if (value.IsNone()) ScriptRuntimeError("Variable received non-existant data while trying to be set");
  CheckCellMutable(cell);
  if (value.IsImmediate()) {
    // TakeOver takes a cell, so an immediate number is given a temporary one first.
    Ref<VMValue> number = VMValue::FromNumber(value.Num());
    cell->TakeOver(*number);
    return;
  }
  VMValue* source = value.CellPtr();
  // Cleared before TakeOver runs, so the mark set by & is gone from the source by the time its
  // contents are taken.
  source->isReference = false;
  cell->TakeOver(*source);
}
}  // namespace

// Returns the assigned value, so a = b = 1 works from the right. The order depends on the target:
// a plain name evaluates the value first, while members and elements resolve the target first, so
// in a[f()] = g() the call to f precedes g.
Val VMScope::EvalAssignment(const ParserNode* n) {
  const ParserNode* target = n->first;
  if (!target) ScriptRuntimeError("Error in assignment, no variable to assign");
  switch (target->type) {
    case NodeType::Ident: {
      Val value = Evaluate(n->second);
      AssignVariable(target->atom, value, target->slotHint);
      return value;
    }
    case NodeType::ScopeAccessor: {
      Val cell = EvalMemberAccess(target, true);
      // Faults before the right side is evaluated, so a target that does not exist causes no side
      // effects from the value.
      if (cell.IsNone()) ScriptRuntimeError("Error in assignment, variable returned does not exist");
      Val value = Evaluate(n->second);
      // Without a cell there is nothing to write into; the value is still the result.
      if (!cell.IsCell()) return value;
      VMValue* c = cell.CellPtr();
      // A member of a native object is written through the object's Set and its cell is left
      // alone. StoreIntoCell serves cells without an owner.
      if (c->Owner()) {
        if (IVMObjectInterface* owner = c->Owner()->AsObjectInterface()) {
          // Paid as a call, and by the text it takes.
          Ref<VMValue> stored = value.ToCell();
          ScriptLimits::CountStatement();
          ScriptLimits::ChargeText(stored.get());
          owner->Set(*this, c->MemberName(), stored);
        }
      } else {
        StoreIntoCell(c, value);
      }
      return value;
    }
    case NodeType::ArrayAccessor: {
      Val cell = EvalIndex(target, nullptr);
      if (cell.IsNone()) ScriptRuntimeError("Error in assignment, variable returned does not exist");
      Val value = Evaluate(n->second);
      // Elements are overwritten in their existing cell, under the same checks as members without
      // an owner.
      if (cell.IsCell()) StoreIntoCell(cell.CellPtr(), value);
      return value;
    }
    default: return Val();
  }
}
