/*
 * Supplies the tree's shared basics: reading a node's text, naming type codes, creating nodes and
 * dumping a tree as text. Nodes are created through their program, which stores them and hands out
 * plain pointers; callers then fill in the payload and the child links. The dump follows only
 * those child links, so it works before parent links are set, and it changes nothing in the tree.
 */
#include "script/ParserNode.h"

#include <vector>

#include "platform/data/Numbers.h"

const std::u16string& ParserNode::Text() const {
  // Static, so the reference returned for a node without text stays valid after the call.
  static const std::u16string empty;
  return text ? text->Text() : empty;
}

const char* ParserNode::TypeName(int32_t code) {
  switch (code) {
    case 0: return "Undef";
    case 1: return "Float";
    case 2: return "String";
    case 3: return "Ident";
    case 4: return "Array Accessor";
    case 5: return "Type Cast";
    case 6: return "Scope Accessor";
    case 7: return "Scope Variable";
    case 8: return "Argument List";
    case 9: return "Parameter List";
    case 10: return "Negate";
    case 11: return "Add";
    case 12: return "Subtract";
    case 13: return "Multiply";
    case 14: return "Divide";
    case 15: return "Modulo";
    case 16: return "Int Divide";
    case 17: return "Int Modulo";
    case 20: return "Statement";
    case 21: return "Assignment";
    case 22: return "If Block";
    case 23: return "If";
    case 24: return "Else";
    case 25: return "While";
    case 26: return "Continue";
    case 27: return "Break";
    case 28: return "For";
    case 29: return "ForEach";
    case 30: return "Bool Not";
    case 31: return "Bool And";
    case 32: return "Bool Or";
    case 33: return "Bitwise Not";
    case 34: return "Bitwise And";
    case 35: return "Bitwise Or";
    case 36: return "Bitwise Exclusive Or";
    case 37: return "Arithmetic Shift Left";
    case 38: return "Arithmetic Shift Right";
    case 39: return "Logical Shift Right";
    case 40: return "Greater Than";
    case 41: return "Greater Than Equal To";
    case 42: return "Less Than";
    case 43: return "Less Than Equal To";
    case 44: return "Equal To";
    case 45: return "Not Equal To";
    case 50: return "Func";
    case 51: return "Func Call";
    case 52: return "Return";
    case 53: return "This";
    case 54: return "Yield";
    case 60: return "Pre-Increment";
    case 61: return "Pre-Decrement";
    case 62: return "Post-Increment";
    case 70: return "Scope Object";
    case 71: return "Null";
    case 72: return "Array of Expressions";
    case 73: return "Contains";
    case 74: return "For Loop Expression List";
    case 75: return "For Each Item";
    case 76: return "Reference";
    default: return "Unknown";
  }
}

ParserNode* ScriptProgram::NewNode(int32_t code) {
  // Growing a deque at its end leaves existing elements in place, so node pointers already handed
  // out stay valid; a container that relocates its elements would break every child and parent
  // link.
  nodes_.emplace_back();
  nodes_.back().type = code;
  nodes_.back().program = this;
  return &nodes_.back();
}

std::string DumpTree(const ParserNode* root) {
  // Iterative, so that a deep tree cannot exhaust the stack; a node held
  // twice (the target of a compound assignment) is written each time, with
  // a cap on the total so that nested sharing cannot blow up.
  constexpr size_t kMaxLength = 1 << 20;
  std::string out;
  struct Item {
    const ParserNode* node;
    const char* literal;  // text to write instead of a node
  };
  std::vector<Item> stack{{root, nullptr}};
  // The length is tested only between items, so the result can pass the cap by one item's text,
  // and a dump cut short lacks its closing parentheses.
  while (!stack.empty() && out.size() < kMaxLength) {
    Item item = stack.back();
    stack.pop_back();
    // Literals are tested first because their node is null too; a null node without a literal is a
    // missing child, or a null root.
    if (item.literal) {
      out += item.literal;
      continue;
    }
    const ParserNode* n = item.node;
    if (!n) {
      out += "-";
      continue;
    }
    out += std::to_string(n->type);
    if (n->type == NodeType::Float) out += ":" + NumberText(n->number);
    if (n->type == NodeType::Ident) out += ":" + Utf16ToUtf8(n->Text());
    if (n->type == NodeType::String) out += ":\"" + Utf16ToUtf8(n->Text()) + "\"";
    if (n->type == NodeType::Return && n->number == 1) out += ":q";
    // A leaf gets no parentheses.
    if (!n->first && !n->second) continue;
    // The stack is last in, first out, so the pieces are pushed in reverse: ")", second, ", ",
    // first, "(" come off as "(first, second)".
    stack.push_back({nullptr, ")"});
    // A missing second child is left out with its comma, while a missing first is written as "-":
    // a 20 holding only a second child 26 gives 20(-, 26).
    if (n->second) {
      stack.push_back({n->second, nullptr});
      stack.push_back({nullptr, ", "});
    }
    stack.push_back({n->first, nullptr});
    stack.push_back({nullptr, "("});
  }
  return out;
}
