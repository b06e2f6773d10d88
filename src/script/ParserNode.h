#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "script/memory/VMString.h"

// Node type codes of the syntax tree.
namespace NodeType {
enum : int32_t {
  Undef = 0,
  Float = 1,
  String = 2,
  Ident = 3,
  ArrayAccessor = 4,
  TypeCast = 5,
  ScopeAccessor = 6,
  ScopeVariable = 7,
  ArgumentList = 8,
  ParameterList = 9,
  Negate = 10,
  Add = 11,
  Subtract = 12,
  Multiply = 13,
  Divide = 14,
  Modulo = 15,
  IntDivide = 16,
  IntModulo = 17,
  Statement = 20,
  Assignment = 21,
  IfBlock = 22,
  If = 23,
  Else = 24,
  While = 25,
  Continue = 26,
  Break = 27,
  For = 28,
  ForEach = 29,
  BoolNot = 30,
  BoolAnd = 31,
  BoolOr = 32,
  BitwiseNot = 33,
  BitwiseAnd = 34,
  BitwiseOr = 35,
  BitwiseXor = 36,
  ShiftLeft = 37,
  ShiftRight = 38,
  LogicalShiftRight = 39,
  GreaterThan = 40,
  GreaterEqual = 41,
  LessThan = 42,
  LessEqual = 43,
  Equal = 44,
  NotEqual = 45,
  StrictEqual = 46,
  StrictNotEqual = 47,
  Func = 50,
  FuncCall = 51,
  Return = 52,
  This = 53,
  Yield = 54,
  PreIncrement = 60,
  PreDecrement = 61,
  PostIncrement = 62,
  PostDecrement = 63,
  ScopeObject = 70,
  Null = 71,
  ArrayOfExpressions = 72,
  Contains = 73,
  ForLoopExpressionList = 74,
  ForEachItem = 75,
  Reference = 76,
};
}  // namespace NodeType

// The shapes of expression that may be read as a number without side
// effects, known from the tree alone: literals, names, element reads of a
// named array and arithmetic over them. A name or element peeks only while it
// holds a number; anything else is evaluated.
namespace PeekKind {
enum : uint8_t {
  None = 0,
  Literal = 1,
  Name = 2,
  NameOpLiteral = 3,
  Binary = 4,
  Negate = 5,
  Element = 6,
};
// Peekable trees are at most this many operators deep, and this many nodes
// in all: a peek is work no statement's charge sees node by node, so it
// stays a few nodes' worth; a larger tree is evaluated, and pays per node.
inline constexpr int kMaxDepth = 12;
inline constexpr int kMaxNodes = 24;
}  // namespace PeekKind

// How deep a call frame's ifs may nest (see ParserNode::frameBody).
inline constexpr int kMaxFrameBranches = 4;
// Most nodes of one expression a call frame evaluates itself: a frame's
// statement pays as one, so what it does stays a few nodes' worth.
inline constexpr int kMaxFrameNodes = 24;

// Shapes of an assignment to a name that the interpreter may shortcut.
namespace AssignShape {
enum : uint8_t {
  Step = 1,    // i = i + 1, i = i - 1: the name and a literal
  Number = 2,  // the right side a literal or a peekable operator
  Append = 4,  // s = s + t: the name plus anything
};
}  // namespace AssignShape

class ScriptProgram;
class VMScope;
class VMValue;
struct ParserNode;

// Reads a peekable node as a number in a scope, or gives kPeekMiss, having
// changed nothing, when it does not hold a plain number there. The number
// comes back in a register: a peek's result feeds its parent's at once.
using PeekFn = float (*)(VMScope& scope, const ParserNode* node);
// Reads a two-operand operator over literals and a call frame's parameters
// (ParserNode::frameBody) from the frame's slots, or gives kPeekMiss when a
// parameter does not hold a number.
using FramePeekFn = float (*)(const void* slots, const ParserNode* node);
// A signalling NaN that no arithmetic gives (x86 gives quiet ones). A name
// or literal that happens to hold it reads as a miss, which only sends the
// node the full way, to the same value.
inline constexpr uint32_t kPeekMissBits = 0x7FA0DA2Bu;
inline float PeekMiss() { return __builtin_bit_cast(float, kPeekMissBits); }
inline bool IsPeekMiss(float x) { return __builtin_bit_cast(uint32_t, x) == kPeekMissBits; }

// The last lookup of an Ident: from which scope (its serial), the owner's
// slot that holds the cell (a cell put in its place is seen too) and the
// owner, valid while no scope's names have changed since, or (when the
// owner is the base of the chain) while the owner's names have not (see
// VMScope::LookupNode).
struct IdentLookup {
  uint64_t epoch = 0;
  uint64_t ownerVersion = 0;
  uint64_t from = 0;
  VMScope* owner = nullptr;
  const Ref<VMValue>* slot = nullptr;
};

// A whole divisor's multiplier and shift (see ScriptNumbers::Reciprocal).
struct ScriptReciprocal {
  uint64_t multiplier = 0;
  uint32_t divisor = 0;
  uint8_t shift = 0;
};

// What the interpreter may take for granted about a node's shape, worked
// out once when the parent links below it are made.
struct NodeShape {
  // Set once the parent links below this node are made.
  bool linked = false;
  // Set then too: the first child is an Ident and the second a Float (the
  // commonest operator shape, n - 1 or i < 10, which the interpreter peeks
  // without a general walk).
  bool nameAndLiteral = false;
  // Set then too: how the interpreter may read the node as a plain number
  // without evaluating it (PeekKind), worked out once from its shape.
  uint8_t peek = 0;
  // Operators below a peekable node (0 for a literal or a name).
  uint8_t peekDepth = 0;
  // Nodes of a peekable tree, itself included.
  uint8_t peekNodes = 0;
  // Of an assignment to a name: which of the interpreter's shortcuts its
  // shape allows (AssignShape bits).
  uint8_t assign = 0;
  // Set then too, for a peekable node: its peek, made for its operator and
  // the kinds of its operands, so a run neither dispatches on them nor
  // recurses into literals and names.
  PeekFn peekFn = nullptr;
  // Set then too, for a remainder by a whole literal d with 1 <= |d| < 2^24:
  // a multiplier, shift and |d| (ScriptNumbers::Reciprocal) with which a
  // whole left side below 2^24 is divided by a multiplication instead of a
  // division (a multiplier of 0 otherwise).
  ScriptReciprocal reciprocal;
  // Set then too, in the body of a function that runs on a call frame (see
  // `frameBody`): a name that is one of its parameters, by position (-1
  // otherwise).
  int8_t frameSlot = -1;
  // Set then too, in such a body, on a two-operand operator whose operands
  // are literals or parameters: its read from the frame's slots, made for
  // its operator and the kinds of its operands.
  FramePeekFn framePeekFn = nullptr;
  // Set then too, on the first statement of a function body whose calls may
  // run on a frame of slots instead of a call scope: the body only branches,
  // returns and evaluates literals, names, calls by name and two-operand
  // arithmetic, so nothing in it makes, changes or hands out a scope.
  bool frameBody = false;
  // Set then too, on an expression such a body's statement evaluates (a
  // return's value, an if's condition): its nodes, which the frame pays
  // for at once instead of node by node.
  uint8_t frameNodes = 0;
};

// One node of the syntax tree: at most two children; lists are chains
// linked through `second`.
struct ParserNode {
  int32_t type = 0;
  // The value of a Float node; the quiet mark (1) of a Return node.
  float number = 0;
  // The characters of a String node, the name of an Ident node.
  Ref<VMString> text;
  // The interned name of an Ident node (-1 otherwise).
  int32_t atom = -1;
  // Where an Ident's name was last found in a scope's slots (a guess that
  // lookups check before searching).
  mutable int32_t slotHint = 0;
  // The last lookup of an Ident (see IdentLookup).
  mutable IdentLookup lookup;
  // The source line of the token the node was made from (from 0).
  int32_t line = 0;
  ParserNode* first = nullptr;
  ParserNode* second = nullptr;
  ParserNode* parent = nullptr;
  // The program that owns the node.
  ScriptProgram* program = nullptr;
  // Worked out once the parent links below this node are made.
  NodeShape shape;

  const std::u16string& Text() const;
  // The debug name of a type code ("Unknown" for codes not in the table).
  static const char* TypeName(int32_t code);
};

// The tree of one compiled text. Nodes live as long as the program, which
// every scope running it and every function value made from it holds.
class ScriptProgram final : public VMRefCounted {
 public:
  // A new node of the code, owned by this program.
  ParserNode* NewNode(int32_t code);
  size_t NodeCount() const { return nodes_.size(); }

  // The top of the tree (a Statement chain, or a Null node).
  ParserNode* root = nullptr;

 private:
  std::deque<ParserNode> nodes_;
};

// The peek made for a peekable node (none for others).
PeekFn ChoosePeekFn(const ParserNode& node);
// The frame peek made for an operator over literals and parameters of a
// frame body (none for other nodes).
FramePeekFn ChooseFramePeekFn(const ParserNode& node);

// A readable dump of a tree, for tests and tools: "code:payload(first, second)"
// with "-" for a missing child, e.g. 20(21(3:a, 11(3:a, 1:2.0))).
std::string DumpTree(const ParserNode* node);
