/*
 * Turns script text into a tree of ParserNode by recursive descent, then marks the tree with the
 * shortcuts its evaluation may take. Tokenize fills the token list and Parse walks it with one
 * token in hand, current_; each grammar method starts on its first token and leaves current_ on
 * the first one it did not use. Lists are chained through `second`, with each element's content in
 * `first`. Errors are printed and counted while parsing goes on, so nodes may have empty children.
 * When the tree is complete LinkParents sets parents and classifies nodes from the leaves up,
 * including function bodies simple enough for a call frame.
 */
#include "script/Parser2.h"

#include <algorithm>
#include <cstdlib>

#include "script/Scanner.h"
#include "script/ScriptFault.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMEval.h"
#include "script/vm/VMNames.h"

namespace {

// Keeps the parser's nesting count for one level of recursion.
class DepthGuard {
 public:
  // Counts before the caller tests against kMaxDepth, and the destructor takes the level back on
  // early returns too. Statements and expressions share the one count: the statement (a); stands
  // at 1, its expression at 2 and the bracketed a at 3.
  explicit DepthGuard(int32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }

 private:
  int32_t& depth_;
};

struct BinaryOp {
  const char16_t* text;
  int32_t code;
};

// Levels 2 to 11 of the expression grammar, lowest first.
const std::vector<BinaryOp>& LevelOps(int level) {
  // A token is compared with the whole text, so the order within a level does not matter and ">"
  // never matches ">=". A row's position is its precedence: moving a row changes how scripts
  // group.
  static const std::vector<BinaryOp> levels[] = {
      {{u"||", NodeType::BoolOr}},
      {{u"&&", NodeType::BoolAnd}},
      {{u"|", NodeType::BitwiseOr}},
      {{u"^", NodeType::BitwiseXor}},
      {{u"&", NodeType::BitwiseAnd}},
      {{u"==", NodeType::Equal},
       {u"!=", NodeType::NotEqual},
       {u"===", NodeType::StrictEqual},
       {u"!==", NodeType::StrictNotEqual}},
      {{u">", NodeType::GreaterThan},
       {u"<", NodeType::LessThan},
       {u">=", NodeType::GreaterEqual},
       {u"<=", NodeType::LessEqual}},
      {{u">>", NodeType::ShiftRight}, {u"<<", NodeType::ShiftLeft}, {u">>>", NodeType::LogicalShiftRight}},
      {{u"+", NodeType::Add}, {u"-", NodeType::Subtract}},
      {{u"*", NodeType::Multiply},
       {u"/", NodeType::Divide},
       {u"~/", NodeType::IntDivide},
       {u"%", NodeType::Modulo},
       {u"~%", NodeType::IntModulo}},
  };
  // Level 2 is row 0 and level 11 is row 9; a level outside that range would read past the array.
  return levels[level - 2];
}

// Gives the code of the operation inside a compound assignment, "+=" giving Add, and -1 for other
// texts, plain "=" among them.
int32_t CompoundCode(const std::u16string& op) {
  static const BinaryOp kOps[] = {
      {u"+=", NodeType::Add},
      {u"-=", NodeType::Subtract},
      {u"*=", NodeType::Multiply},
      {u"/=", NodeType::Divide},
      {u"%=", NodeType::Modulo},
      {u"~/=", NodeType::IntDivide},
      {u"~%=", NodeType::IntModulo},
      {u"&=", NodeType::BitwiseAnd},
      {u"|=", NodeType::BitwiseOr},
      {u"^=", NodeType::BitwiseXor},
      {u"<<=", NodeType::ShiftLeft},
      {u">>=", NodeType::ShiftRight},
      {u">>>=", NodeType::LogicalShiftRight},
  };
  for (const BinaryOp& o : kOps)
    if (op == o.text) return o.code;
  return -1;
}

// How a node may be peeked as a number (see PeekKind); its children are
// classified already.
uint8_t ClassifyPeek(const ParserNode& n) {
  const int32_t type = n.type;
  if (type == NodeType::Float) return PeekKind::Literal;
  if (type == NodeType::Ident) return PeekKind::Name;
  // A child is empty where the parser met an error, so null counts as not peekable and the parent
  // then falls back to None.
  auto peekable = [](const ParserNode* c) { return c && c->shape.peek != PeekKind::None; };
  if (type == NodeType::Negate) return peekable(n.first) ? PeekKind::Negate : PeekKind::None;
  // The array must be a plain name: a[i + 1] qualifies, while f()[0] and a.b[0] do not.
  if (type == NodeType::ArrayAccessor)
    return n.first && n.first->type == NodeType::Ident && peekable(n.second) ? PeekKind::Element : PeekKind::None;
  // Relies on the numeric order of the NodeType codes: all those from Add to IntModulo and from
  // BitwiseAnd to LessEqual must take two operands. A code inserted into either range is treated
  // as such an operator here and in IsTwoOperandArithmetic.
  const bool binary = (type >= NodeType::Add && type <= NodeType::IntModulo) ||
                      (type >= NodeType::BitwiseAnd && type <= NodeType::LessEqual);
  if (!binary || !peekable(n.first) || !peekable(n.second)) return PeekKind::None;
  // x + 1 is a NameOpLiteral, while 1 + x and x + y are Binary, because nameAndLiteral asks for
  // the name on the left.
  return n.shape.nameAndLiteral ? PeekKind::NameOpLiteral : PeekKind::Binary;
}

// The shortcuts an assignment to a name allows (see AssignShape); its
// children are classified already.
uint8_t ClassifyAssignment(const ParserNode& n) {
  const ParserNode* target = n.first;
  const ParserNode* value = n.second;
  if (n.type != NodeType::Assignment || !target || target->type != NodeType::Ident || !value) return 0;
  uint8_t shape = 0;
  // True for i = i + 1 and for i += 1 alike, since ParseAssignment hangs the target itself under
  // the operator. i = 1 + i does not count.
  const bool sameName = value->first && value->first->type == NodeType::Ident && value->first->atom == target->atom;
  if (value->shape.nameAndLiteral && sameName && (value->type == NodeType::Add || value->type == NodeType::Subtract))
    shape |= AssignShape::Step;
  // The flags add up. i += 1 gets Step, Number and Append at once; s += f() gets just Append,
  // because a call cannot be peeked and leaves the Add with None.
  if (value->type == NodeType::Float || value->shape.peek == PeekKind::NameOpLiteral ||
      value->shape.peek == PeekKind::Binary || value->shape.peek == PeekKind::Negate)
    shape |= AssignShape::Number;
  if (value->type == NodeType::Add && sameName && value->second) shape |= AssignShape::Append;
  return shape;
}

bool IsTwoOperandArithmetic(int32_t type) {
  return (type >= NodeType::Add && type <= NodeType::IntModulo) ||
         (type >= NodeType::BitwiseAnd && type <= NodeType::LessEqual);
}

// The expressions a call frame evaluates itself: literals, names, calls of a
// name and two-operand arithmetic over them, `nodes` at most in all.
bool FrameExpression(const ParserNode* e, int32_t arguments, int& nodes) {
  // The budget is taken by reference and shared by the whole expression. f(x + 1) uses five: the
  // call, f, the +, x and 1; the ArgumentList nodes between them are not charged. Once it runs out
  // the expression is refused.
  if (!e || --nodes < 0) return false;
  switch (e->type) {
    case NodeType::Float: return true;
    // A use of "arguments" refuses the whole expression, and with it the function body, for a call
    // frame.
    case NodeType::Ident: return e->atom >= 0 && e->atom != arguments;
    case NodeType::FuncCall: {
      // The recursive test comes first because it also rejects a null callee; only then may its
      // type be read. A callee such as a.f or g() is refused.
      if (!FrameExpression(e->first, arguments, nodes) || e->first->type != NodeType::Ident) return false;
      size_t count = 0;
      for (const ParserNode* a = e->second; a; a = a->second)
        if (++count > VMFuncParts::kMaxPlain || (a->first && !FrameExpression(a->first, arguments, nodes)))
          return false;
      return true;
    }
    default:
      return IsTwoOperandArithmetic(e->type) && FrameExpression(e->first, arguments, nodes) &&
             FrameExpression(e->second, arguments, nodes);
  }
}

bool FrameExpression(const ParserNode* e, int32_t arguments) {
  // Each expression starts with a full budget, so a body may hold many statements as long as no
  // single expression is too big.
  int nodes = kMaxFrameNodes;
  return FrameExpression(e, arguments, nodes);
}

// Notes on each expression a frame body's statements evaluate its nodes.
void SetFrameNodes(ParserNode* list, int32_t arguments) {
  for (; list; list = list->second) {
    ParserNode* s = list->first;
    if (!s || !s->first) continue;
    // Counts again what FrameStatements has already accepted, so the budget cannot run out here
    // and the difference is the true size: return a + b notes 3. Calling this on an unchecked body
    // would note meaningless counts.
    int nodes = kMaxFrameNodes;
    FrameExpression(s->first, arguments, nodes);
    s->first->shape.frameNodes = static_cast<uint8_t>(kMaxFrameNodes - nodes);
    if (s->type == NodeType::If && s->second) {
      // The If's own expression was noted above; its IfBlock keeps the two branches in first and
      // second, and an absent one is an empty list that ends the loop at once.
      SetFrameNodes(s->second->first, arguments);
      SetFrameNodes(s->second->second, arguments);
    }
  }
}

// The statements a call frame runs itself: returns, and ifs (nested at most
// kMaxFrameBranches deep) whose branches hold only these.
bool FrameStatements(const ParserNode* list, int depth, int32_t arguments) {
  for (; list; list = list->second) {
    const ParserNode* s = list->first;
    // Also turns away a conditional used as a statement, a ? b : c;. It is an If node too, but its
    // branches are Return nodes with no Statement around them, so the recursive call on a branch
    // fails here.
    if (list->type != NodeType::Statement || !s) return false;
    if (s->type == NodeType::Return) {
      if (s->first && !FrameExpression(s->first, arguments)) return false;
      continue;
    }
    if (s->type != NodeType::If || depth >= kMaxFrameBranches || !FrameExpression(s->first, arguments)) return false;
    const ParserNode* block = s->second;
    // An if without else, or with empty braces, passes: a null list runs no iteration and returns
    // true. Each nested if adds one to depth, while statements in a row do not.
    if (block && (block->type != NodeType::IfBlock || !FrameStatements(block->first, depth + 1, arguments) ||
                  !FrameStatements(block->second, depth + 1, arguments)))
      return false;
  }
  return true;
}

void SetFrameSlots(ParserNode* n, const int32_t* atoms, size_t count) {
  // Walks siblings through second and recurses into first, so it reaches every name in the body,
  // callees included. With func(a, b) { return b + a; } the name b gets slot 1 and a gets slot 0;
  // other names keep the frameSlot they had.
  for (; n; n = n->second) {
    if (n->type == NodeType::Ident)
      for (size_t i = 0; i < count; ++i)
        if (atoms[i] == n->atom) n->shape.frameSlot = static_cast<int8_t>(i);
    SetFrameSlots(n->first, atoms, count);
  }
}

// Gives each operator over literals and parameters in a frame body its
// read from the frame's slots.
void SetFramePeeks(ParserNode* n) {
  auto simple = [](const ParserNode* e) {
    return e && (e->type == NodeType::Float || (e->type == NodeType::Ident && e->shape.frameSlot >= 0));
  };
  for (; n; n = n->second) {
    // Both operands must be leaves. In (a + b) * 2 with parameters a and b, the + gets a read of
    // its own but the * does not, its left side being an operator.
    if (IsTwoOperandArithmetic(n->type) && simple(n->first) && simple(n->second))
      n->shape.framePeekFn = ChooseFramePeekFn(*n);
    SetFramePeeks(n->first);
  }
}

// Marks a function literal's body for call frames when its parameters are
// plain (named, distinct, not "arguments", few) and its statements are all of
// the kinds a frame runs; its parameter names then get their positions.
void ClassifyFrame(ParserNode& func) {
  const int32_t arguments = VMNames::Get().arguments;
  int32_t atoms[VMFuncParts::kMaxPlain];
  size_t named = 0;
  for (const ParserNode* p = func.first; p; p = p->second) {
    const ParserNode* name = p->first;
    // func() still has one ParameterList node with nothing in it (see ParseParameterList); it is
    // no parameter and takes no slot.
    if (!name) continue;
    // The count is tested before the write to atoms below, which has just kMaxPlain places.
    if (named >= VMFuncParts::kMaxPlain || name->type != NodeType::Ident || name->atom < 0 || name->atom == arguments)
      return;
    // With a name given twice, as in func(a, a), one name would stand for two positions, so the
    // body stays unmarked.
    for (size_t i = 0; i < named; ++i)
      if (atoms[i] == name->atom) return;
    atoms[named++] = name->atom;
  }
  ParserNode* body = func.second;
  // Returning before any mark is set leaves a refused body as it was. An empty body, {}, is null
  // and is not marked either.
  if (!body || !FrameStatements(body, 0, arguments)) return;
  // The slots must be set first, because SetFramePeeks looks at them. The frameBody mark goes on
  // the first statement of the list, the node that func.second points to.
  SetFrameSlots(body, atoms, named);
  SetFramePeeks(body);
  SetFrameNodes(body, arguments);
  body->shape.frameBody = true;
}

}  // namespace

void Parser2::Tokenize(std::u16string source) {
  Scanner scanner;
  tokens_ = scanner.Scan(std::move(source));
  // current_ is not loaded here; Parse begins with a NextToken that does it.
  next_ = 0;
}

void Parser2::NextToken() {
  if (next_ < tokens_.size()) {
    // Asks once in each run of kTokensPerEndCheck tokens, so that a long text can be abandoned
    // midway without paying for the question at each token.
    if (next_ % kTokensPerEndCheck == kTokensPerEndCheck - 1) StopReadingIfAskedToEnd();
    // The token is moved out of the list, so the parser cannot step back; each grammar method has
    // to decide from current_ alone.
    current_ = std::move(tokens_[next_++]);
  } else {
    // Past the last token a default Token stands in, so callers may go on testing current_ and
    // calling NextToken after the end.
    current_ = Token();
  }
}

std::string Parser2::CurrentText() const { return Utf16ToUtf8(current_.text); }

// Reports but reads nothing in either case. Callers follow it with their own NextToken, so on a
// mismatch the token found is dropped in place of the one expected.
bool Parser2::Expect(const char16_t* op, const std::string& message) {
  if (current_.IsOperator(op)) return true;
  SyntaxError(current_.line, message);
  return false;
}

bool Parser2::ExpectIdentifier(const std::string& message) {
  if (current_.kind == TokenKind::Identifier) return true;
  SyntaxError(current_.line, message);
  return false;
}

void Parser2::SyntaxError(int32_t line, const std::string& message) {
  // Token lines count from 0 and reported ones from 1. The first error's line is kept apart, since
  // later errors are often just its consequences.
  if (errorCount_++ == 0) firstErrorLine_ = line + 1;
  ScriptPrint("DazuV D.Edition Syntax Error @ line " + std::to_string(line + 1) + ": " + message);
}

void Parser2::ExpectSemicolon() {
  // Whatever stands here is read in place of the ";". In a = 1 b = 2; the b is dropped, so the
  // next statement starts at "=" and reports a second error.
  if (!current_.IsOperator(u";")) SyntaxError(current_.line, "Expected ';' got '" + CurrentText() + "'");
  NextToken();
}

ParserNode* Parser2::Parse() {
  NextToken();
  if (AtEnd()) {
    program_.root = NewNode(NodeType::Null);
    return program_.root;
  }
  // The top level reads to the end of the text: a "}" that closes nothing
  // is reported and passed over rather than ending the program.
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  while (!AtEnd()) {
    if (current_.IsOperator(u"}")) {
      SyntaxError(current_.line, "Unexpected '}' with no matching '{'");
      NextToken();
      continue;
    }
    ParserNode* statement = ParseStatement();
    if (tail)
      tail->second = statement;
    else
      head = statement;
    tail = statement;
  }
  if (!head) head = NewNode(NodeType::Null);
  program_.root = head;
  // Has to wait for the whole tree: the classification reads finished children, and
  // ParseExpression fills in the right sides of assignments only after their nodes exist.
  LinkParents(head);
  return head;
}

void Parser2::LinkParents(ParserNode* node) {
  std::vector<ParserNode*> stack;
  std::vector<ParserNode*> order;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    ParserNode* n = stack.back();
    stack.pop_back();
    // A node can be on the stack twice, since the target of a compound assignment is reached from
    // two parents. The linked mark lets it into `order` once.
    if (n->shape.linked) continue;
    n->shape.linked = true;
    order.push_back(n);
    // Set on the way down, so that it is known for every node before the second loop, where
    // ClassifyPeek and ClassifyAssignment read it.
    n->shape.nameAndLiteral =
        n->first && n->second && n->first->type == NodeType::Ident && n->second->type == NodeType::Float;
    // first is pushed before second and so popped after it. In a += b the node a hangs under both
    // the assignment and the +; this order places the + before a in `order`, so the backward pass
    // classifies a ahead of both. Swapping the two would classify the + too early.
    for (ParserNode* child : {n->first, n->second}) {
      if (!child) continue;
      // A node held twice keeps the parent that is visited last, which for the target of a
      // compound assignment is the operator, not the assignment.
      child->parent = n;
      if (!child->shape.linked) stack.push_back(child);
    }
  }
  // Children come after their parents in `order`: classify from the end, so
  // that a node's children are known when it is looked at.
  for (size_t i = order.size(); i-- > 0;) {
    ParserNode* n = order[i];
    n->shape.peek = ClassifyPeek(*n);
    n->shape.assign = ClassifyAssignment(*n);
    // The parameters and body come later in `order`, so they are already classified. An inner
    // function is likewise handled before the one around it.
    if (n->type == NodeType::Func) ClassifyFrame(*n);
    if (!n->shape.peek) continue;
    auto depthOf = [](const ParserNode* c) { return c && c->shape.peek ? int{c->shape.peekDepth} : 0; };
    auto nodesOf = [](const ParserNode* c) { return c && c->shape.peek ? int{c->shape.peekNodes} : 0; };
    const bool leaf = n->shape.peek == PeekKind::Literal || n->shape.peek == PeekKind::Name;
    // For (a + b) * c the + has depth 1 and 3 nodes, and the * has depth 1 + max(1, 0) = 2 and 1 +
    // 3 + 1 = 5 nodes.
    const int d = leaf ? 0 : 1 + std::max(depthOf(n->first), depthOf(n->second));
    const int nodes = leaf ? 1 : 1 + nodesOf(n->first) + nodesOf(n->second);
    if (d > PeekKind::kMaxDepth || nodes > PeekKind::kMaxNodes) {
      // Clearing peek here carries upward: a parent looked at later finds a child that cannot be
      // peeked and becomes None itself.
      n->shape.peek = PeekKind::None;
    } else {
      n->shape.peekDepth = static_cast<uint8_t>(d);
      n->shape.peekNodes = static_cast<uint8_t>(nodes);
    }
    n->shape.reciprocal =
        n->type == NodeType::Modulo && n->second ? ScriptNumbers::Reciprocal(n->second) : ScriptReciprocal{};
    // Chosen last, once the limits have had their say on peek; a node over them gets no function.
    n->shape.peekFn = n->shape.peek ? ChoosePeekFn(*n) : nullptr;
  }
}

ParserNode* Parser2::ParseStatementList() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  // Reads one statement before testing for "}", so callers with a possibly empty list must test
  // first, as ParseBlock does.
  do {
    size_t before = next_;
    ParserNode* statement = ParseStatement();
    if (tail)
      tail->second = statement;
    else
      head = statement;
    tail = statement;
    // A statement cut off for depth may stop at a stray ")" or "]" without
    // reading it; pass it over, or the list would read that token forever.
    if (next_ == before && !AtEnd() && !current_.IsOperator(u"}")) NextToken();
  } while (!AtEnd() && !current_.IsOperator(u"}"));
  return head;
}

ParserNode* Parser2::ParseStatement() {
  DepthGuard guard(depth_);
  ParserNode* statement = NewNode(NodeType::Statement);
  statement->line = current_.line;
  if (depth_ > kMaxDepth) {
    // The Statement node is returned all the same, with nothing in it, so the caller's list keeps
    // its shape and the surrounding levels can finish.
    statement->first = SkipTooDeep();
    return statement;
  }
  if (current_.IsKeyword(u"while")) {
    statement->first = ParseLoop(NodeType::While);
  } else if (current_.IsKeyword(u"if")) {
    statement->first = ParseIf();
  } else if (current_.IsKeyword(u"return")) {
    statement->first = ParseReturn();
    ExpectSemicolon();
  } else if (current_.IsKeyword(u"yield")) {
    statement->first = ParseYield();
    ExpectSemicolon();
  } else if (current_.IsKeyword(u"for")) {
    statement->first = ParseLoop(NodeType::For);
  } else if (current_.IsKeyword(u"foreach")) {
    statement->first = ParseLoop(NodeType::ForEach);
  } else {
    // break, continue, delete and var are read as expressions too, and so need the ";". A
    // statement starting with "{" is an object literal here; braces open a block just where
    // ParseBody, ParseIf or ParseFunction look for one.
    statement->first = ParseExpression();
    ExpectSemicolon();
  }
  return statement;
}

ParserNode* Parser2::ParseBody() {
  // Either way the result is a chain of Statement nodes: several, one, or null for empty braces.
  if (current_.IsOperator(u"{")) return ParseBlock();
  return ParseStatement();
}

// A keyword's node with its parenthesised head in `first`: the clauses of
// a for, else one expression.
ParserNode* Parser2::ParseHead(int32_t type) {
  ParserNode* node = NewNode(type);
  NextToken();
  Expect(u"(", "Expected (");
  NextToken();
  // While quiet_ is set, ParseConditional marks the branches it builds, so a conditional in the
  // head differs from one standing as a statement.
  quiet_ = true;
  node->first = type == NodeType::For ? ParseForClauses() : ParseExpression();
  quiet_ = false;
  Expect(u")", "Expected )");
  NextToken();
  return node;
}

// while, for and foreach: the head, then the body.
ParserNode* Parser2::ParseLoop(int32_t type) {
  ParserNode* node = ParseHead(type);
  node->second = ParseBody();
  return node;
}

ParserNode* Parser2::ParseIf() {
  ParserNode* node = ParseHead(NodeType::If);
  ParserNode* block = NewNode(NodeType::IfBlock);
  // The If has its condition in first, so both branches hang from one IfBlock in second: the then
  // branch in its first, the else branch in its second, null when there is none.
  node->second = block;
  auto branch = [this]() -> ParserNode* {
    if (current_.IsOperator(u"{")) return ParseBlock();
    quiet_ = true;
    ParserNode* statement = ParseStatement();
    quiet_ = false;
    return statement;
  };
  block->first = branch();
  // An else goes to the nearest if, because the inner ParseIf gets to see it first. else if needs
  // no case of its own: branch() reads the second if as a single statement.
  if (current_.IsKeyword(u"else")) {
    NextToken();
    block->second = branch();
  }
  return node;
}

ParserNode* Parser2::ParseForClauses() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  for (;;) {
    ParserNode* clause = NewNode(NodeType::ForLoopExpressionList);
    if (!current_.IsOperator(u";") && !current_.IsOperator(u")")) {
      quiet_ = true;
      // A clause may hold several expressions, as in i = 0, j = 1; ParseArgumentList stops at the
      // ";" since no comma comes before it.
      clause->first = ParseArgumentList();
      quiet_ = false;
    } else {
      // An empty clause gets the same shape as a filled one, a list holding one Null. for (;;)
      // thus yields three clauses: two ended by ";" and one by ")".
      clause->first = NewNode(NodeType::ArgumentList);
      clause->first->first = NewNode(NodeType::Null);
    }
    if (tail)
      tail->second = clause;
    else
      head = clause;
    tail = clause;
    if (!current_.IsOperator(u";")) break;
    NextToken();
  }
  return head;
}

ParserNode* Parser2::ParseReturn() {
  ParserNode* node = NewNode(NodeType::Return);
  NextToken();
  node->first = ParseExpression();
  return node;
}

ParserNode* Parser2::ParseYield() {
  ParserNode* node = NewNode(NodeType::Yield);
  NextToken();
  // A bare yield; leaves first null. return has no such test, so there an expression is required.
  if (!current_.IsOperator(u";")) node->first = ParseExpression();
  return node;
}

ParserNode* Parser2::ParseBlock() {
  Expect(u"{", "Expected {");
  NextToken();
  ParserNode* chain = nullptr;
  // The test keeps ParseStatementList from taking the "}" of an empty block for a statement; the
  // block is then null.
  if (!current_.IsOperator(u"}")) chain = ParseStatementList();
  Expect(u"}", "Expected }");
  NextToken();
  return chain;
}

ParserNode* Parser2::SkipTooDeep() {
  SyntaxError(current_.line, "Script nested too deeply");
  // Brackets of the three kinds share one count, so a ";" or closer inside an opened pair is
  // passed over. In (a; b); c the reading stops at the second ";". That token is left in place for
  // the enclosing levels, which are waiting for it.
  int32_t open = 0;
  while (!AtEnd()) {
    if (current_.IsOperator(u"(") || current_.IsOperator(u"[") || current_.IsOperator(u"{")) {
      ++open;
    } else if (current_.IsOperator(u")") || current_.IsOperator(u"]") || current_.IsOperator(u"}")) {
      if (open == 0) break;
      --open;
    } else if (current_.IsOperator(u";") && open == 0) {
      break;
    }
    NextToken();
  }
  return nullptr;
}

ParserNode* Parser2::ParseExpression() {
  DepthGuard guard(depth_);
  if (depth_ > kMaxDepth) return SkipTooDeep();
  // Assignments are right-associative: collect the targets of a chain
  // a = b += c = ... and build the nodes from the right, without recursion.
  struct Pending {
    ParserNode* assignment;
    ParserNode* op;  // the operator node of a compound assignment
  };
  std::vector<Pending> chain;
  bool plain = false;
  ParserNode* result = nullptr;
  for (;;) {
    ParserNode* left = ParseLogicalOr();
    // A conditional ends the chain and becomes its value: x = a ? b : c assigns the result of the
    // whole conditional to x.
    if (current_.IsOperator(u"?")) {
      result = ParseConditional(left);
      break;
    }
    // ParseLogicalOr has already consumed operators such as "==" and "<=", so one ending in "="
    // here is an assignment, or a text CompoundCode does not know, which ends the expression.
    if (current_.kind == TokenKind::Operator && !current_.text.empty() && current_.text.back() == u'=') {
      if (current_.text == u"=") {
        ParserNode* assignment = NewNode(NodeType::Assignment);
        assignment->first = left;
        NextToken();
        quiet_ = true;
        plain = true;
        chain.push_back({assignment, nullptr});
        continue;
      }
      if (ParserNode* compound = ParseAssignment(left)) {
        chain.push_back({compound, compound->second});
        continue;
      }
    }
    result = left;
    break;
  }
  // For a = b += 3 the chain holds the assignments to a and to b, and result is 3. Going
  // backwards, 3 becomes the second operand of the +, then the assignment to b becomes the value
  // of the one to a.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it->op)
      it->op->second = result;
    else
      it->assignment->second = result;
    result = it->assignment;
  }
  // Cleared here just when this expression set it at a plain "="; a compound assignment does not
  // touch it.
  if (plain) quiet_ = false;
  return result;
}

ParserNode* Parser2::ParseAssignment(ParserNode* target) {
  int32_t code = CompoundCode(current_.text);
  // Nothing has been read or made at this point, so ParseExpression can go on with the same token.
  if (code < 0) return nullptr;
  ParserNode* assignment = NewNode(NodeType::Assignment);
  ParserNode* op = NewNode(code);
  assignment->first = target;
  assignment->second = op;
  op->first = target;  // the one target node is held twice: a += b is a = a + b
  NextToken();
  return assignment;
}

ParserNode* Parser2::ParseConditional(ParserNode* condition) {
  NextToken();
  // A conditional borrows the If node. Its branches are Return nodes rather than Statements, which
  // is how it can be told from an if statement.
  ParserNode* node = NewNode(NodeType::If);
  node->first = condition;
  ParserNode* block = NewNode(NodeType::IfBlock);
  node->second = block;
  ParserNode* then = NewNode(NodeType::Return);
  // x = a ? 1 : 2; marks both branches 1, because the "=" set quiet_ before the conditional was
  // read; a ? f() : g(); as a statement of its own marks them 0.
  then->number = quiet_ ? 1.0f : 0.0f;
  block->first = then;
  then->first = ParseExpression();
  if (current_.IsOperator(u":")) {
    NextToken();
    ParserNode* otherwise = NewNode(NodeType::Return);
    otherwise->number = quiet_ ? 1.0f : 0.0f;
    block->second = otherwise;
    // Reading a full expression makes conditionals nest to the right: a ? b : c ? d : e puts the
    // second one into the first one's else branch.
    otherwise->first = ParseExpression();
  } else {
    SyntaxError(current_.line, "Expected ':', got '" + CurrentText() + "'");
  }
  return node;
}

ParserNode* Parser2::ParseBinaryLevel(int level) {
  // Operands come from the next tighter level, down to ParseUnary. In a + b * c, level 10 asks
  // level 11 for its right operand and receives b * c whole.
  auto operand = [&]() { return level == 11 ? ParseUnary() : ParseBinaryLevel(level + 1); };
  ParserNode* left = operand();
  for (;;) {
    int32_t code = -1;
    // The kind is tested as well as the text, since a string literal may consist of just "+".
    if (current_.kind == TokenKind::Operator)
      for (const BinaryOp& op : LevelOps(level))
        if (current_.text == op.text) code = op.code;
    if (code < 0) return left;
    NextToken();
    ParserNode* node = NewNode(code);
    node->first = left;
    node->second = operand();
    // The new node becomes the left operand of the next, so operators of one level group from the
    // left: a - b - c is (a - b) - c.
    left = node;
  }
}

ParserNode* Parser2::ParseLogicalOr() { return ParseBinaryLevel(2); }
ParserNode* Parser2::ParseLogicalAnd() { return ParseBinaryLevel(3); }
ParserNode* Parser2::ParseBitwiseOr() { return ParseBinaryLevel(4); }
ParserNode* Parser2::ParseBitwiseXor() { return ParseBinaryLevel(5); }
ParserNode* Parser2::ParseBitwiseAnd() { return ParseBinaryLevel(6); }
ParserNode* Parser2::ParseEquality() { return ParseBinaryLevel(7); }
ParserNode* Parser2::ParseRelational() { return ParseBinaryLevel(8); }
ParserNode* Parser2::ParseShift() { return ParseBinaryLevel(9); }
ParserNode* Parser2::ParseAdditive() { return ParseBinaryLevel(10); }
ParserNode* Parser2::ParseMultiplicative() { return ParseBinaryLevel(11); }

ParserNode* Parser2::ParseUnary() {
  if (current_.kind == TokenKind::Operator) {
    int32_t code = -1;
    // A reference into current_, which NextToken overwrites; all tests on t have to come before
    // that call.
    const std::u16string& t = current_.text;
    if (t == u"-")
      code = NodeType::Negate;
    else if (t == u"!")
      code = NodeType::BoolNot;
    else if (t == u"~")
      code = NodeType::BitwiseNot;
    else if (t == u"&")
      code = NodeType::Reference;
    else if (t == u"++")
      code = NodeType::PreIncrement;
    else if (t == u"--")
      code = NodeType::PreDecrement;
    if (t == u"+") {
      NextToken();
      // A leading + leaves no node behind: the operand itself is returned.
      return ParsePostfixIncrement();
    }
    if (code >= 0) {
      ParserNode* node = NewNode(code);
      NextToken();
      // The operand is read below this level, so -a.b negates a.b and -x++ negates x++. Prefix
      // operators do not stack: !-x is a syntax error and has to be written !(-x).
      node->first = ParsePostfixIncrement();
      return node;
    }
  } else if (current_.kind == TokenKind::Keyword) {
    if (current_.text == u"delete") {
      // delete shares the This type with the plain keyword; the list of names in first, which
      // ParseThis leaves empty, tells the two apart.
      ParserNode* node = NewNode(NodeType::This);
      NextToken();
      node->first = ParseDeleteTargets();
      return node;
    }
    if (current_.text == u"continue" || current_.text == u"break") {
      ParserNode* node = NewNode(current_.text == u"break" ? NodeType::Break : NodeType::Continue);
      NextToken();
      return node;
    }
  }
  return ParsePostfixIncrement();
}

ParserNode* Parser2::ParsePostfixIncrement() {
  ParserNode* node = ParseHasAs();
  while (current_.IsOperator(u"++") || current_.IsOperator(u"--")) {
    ParserNode* wrap = NewNode(current_.text == u"++" ? NodeType::PostIncrement : NodeType::PostDecrement);
    wrap->first = node;
    node = wrap;
    NextToken();
  }
  return node;
}

ParserNode* Parser2::ParseHasAs() {
  ParserNode* node = ParseMemberAccess();
  for (;;) {
    // These three bind tighter than arithmetic: 1 + x has y is 1 + (x has y). The head of foreach
    // (x in list) is read here too, as a ForEachItem with x in first and list in second.
    int32_t code = -1;
    if (current_.IsKeyword(u"has"))
      code = NodeType::Contains;
    else if (current_.IsKeyword(u"as"))
      code = NodeType::TypeCast;
    else if (current_.IsKeyword(u"in"))
      code = NodeType::ForEachItem;
    if (code < 0) return node;
    NextToken();
    ParserNode* wrap = NewNode(code);
    wrap->first = node;
    wrap->second = ParseMemberAccess();
    node = wrap;
  }
}

ParserNode* Parser2::ParseMemberAccess() {
  ParserNode* node = ParseCallOrIndex();
  while (current_.IsOperator(u".")) {
    NextToken();
    ParserNode* wrap = NewNode(NodeType::ScopeAccessor);
    wrap->first = node;
    // The right side takes its own calls and indexes along, so a.f(x) is an accessor whose second
    // is the call f(x), not a call of a.f. a.f(x).g then wraps that accessor once more.
    wrap->second = ParseCallOrIndex();
    node = wrap;
  }
  return node;
}

ParserNode* Parser2::ParseCallOrIndex() {
  ParserNode* node = ParsePrimary();
  for (;;) {
    if (current_.IsOperator(u"(")) {
      NextToken();
      ParserNode* call = NewNode(NodeType::FuncCall);
      call->line = current_.line;
      call->first = node;
      // Null when there are no arguments. Since the loop goes on, f(1)[2](3) nests from the left,
      // each step holding the one before in first.
      call->second = ParseArgumentList();
      Expect(u")", "Expected ), got '" + CurrentText() + "'");
      NextToken();
      node = call;
    } else if (current_.IsOperator(u"[")) {
      NextToken();
      ParserNode* index = NewNode(NodeType::ArrayAccessor);
      index->first = node;
      index->second = ParseExpression();
      Expect(u"]", "Expected ], got '" + CurrentText() + "'");
      NextToken();
      node = index;
    } else {
      return node;
    }
  }
}

ParserNode* Parser2::ParsePrimary() {
  switch (current_.kind) {
    case TokenKind::Number: return ParseNumberLiteral();
    case TokenKind::Identifier: return ParseIdentifier();
    case TokenKind::String: return ParseStringLiteral();
    default: break;
  }
  if (current_.IsOperator(u"{")) return ParseObjectLiteral();
  if (current_.IsKeyword(u"var")) return ParseVarDeclaration();
  if (current_.IsKeyword(u"null")) {
    NextToken();
    return NewNode(NodeType::Null);
  }
  if (current_.IsKeyword(u"this")) return ParseThis();
  if (current_.IsKeyword(u"func")) return ParseFunction();
  if (current_.IsOperator(u"(")) {
    NextToken();
    // Brackets leave no node of their own; the grouping shows in the shape of the tree alone.
    ParserNode* inner = ParseExpression();
    Expect(u")", "Expected ), got '" + CurrentText() + "'");
    NextToken();
    return inner;
  }
  if (current_.IsOperator(u"[")) {
    NextToken();
    ParserNode* array = NewNode(NodeType::ArrayOfExpressions);
    // ParseArgumentList recognises an empty list by ")", so an empty [] has to be caught before
    // the call.
    if (!current_.IsOperator(u"]")) array->first = ParseArgumentList();
    Expect(u"]", "Expected ], got '" + CurrentText() + "'");
    NextToken();
    return array;
  }
  SyntaxError(current_.line, "Expected integer, identifier, invocation or '(', got '" + CurrentText() + "'");
  // The offending token is not read. Callers store the null as an empty child, and the statement
  // level does the moving on.
  return nullptr;
}

ParserNode* Parser2::ParseArgumentList() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  while (!current_.IsOperator(u")")) {
    ParserNode* element = NewNode(NodeType::ArgumentList);
    if (current_.IsOperator(u",")) {
      // An omitted argument becomes a Null and the comma is then read below as usual: f(1,,2)
      // gives the three elements 1, Null and 2.
      element->first = NewNode(NodeType::Null);
    } else {
      quiet_ = true;
      element->first = ParseExpression();
      quiet_ = false;
    }
    if (tail)
      tail->second = element;
    else
      head = element;
    tail = element;
    if (!current_.IsOperator(u",")) break;
    NextToken();
  }
  return head;
}

ParserNode* Parser2::ParseVarDeclaration() {
  ParserNode* node = NewNode(NodeType::ScopeVariable);
  NextToken();
  ExpectIdentifier("Expected identifier, got '" + CurrentText() + "'");
  node->first = ParseIdentifier();
  Expect(u"=", "Expected assignment operator, got '" + CurrentText() + "'");
  NextToken();
  // Takes the rest of the expression: although var is read as a primary, var x = 1 + 2 holds the
  // whole sum in second.
  node->second = ParseExpression();
  return node;
}

ParserNode* Parser2::ParseObjectLiteral() {
  ParserNode* node = NewNode(NodeType::ScopeObject);
  Expect(u"{", "Expected {");
  NextToken();
  if (!current_.IsOperator(u"}")) node->first = ParseObjectMember();
  Expect(u"}", "Expected }");
  NextToken();
  return node;
}

ParserNode* Parser2::ParseObjectMember() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  for (;;) {
    ParserNode* element = NewNode(NodeType::ArgumentList);
    if (current_.IsKeyword(u"func")) {
      // Read directly, so a function member ends at its closing brace, where a comma or the end of
      // the object must follow. Other members are ordinary expressions; {a = 1} holds an
      // Assignment.
      element->first = ParseFunction();
    } else {
      quiet_ = true;
      element->first = ParseExpression();
      quiet_ = false;
    }
    if (tail)
      tail->second = element;
    else
      head = element;
    tail = element;
    if (!current_.IsOperator(u",")) break;
    NextToken();
  }
  return head;
}

ParserNode* Parser2::ParseFunction() {
  ParserNode* node = NewNode(NodeType::Func);
  NextToken();
  Expect(u"(", "Expected (");
  NextToken();
  node->first = ParseParameterList();
  Expect(u")", "Expected )");
  NextToken();
  // The body must be in braces, a single statement will not do, and it is null when they are
  // empty.
  node->second = ParseBlock();
  return node;
}

ParserNode* Parser2::ParseParameterList() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  for (;;) {
    ParserNode* parameter = NewNode(NodeType::ParameterList);
    if (tail)
      tail->second = parameter;
    else
      head = parameter;
    tail = parameter;
    // Tested after the node is linked in, so func() yields one node with an empty first.
    // ClassifyFrame counts on being able to skip such nodes.
    if (current_.IsOperator(u")")) break;
    parameter->first = ParseIdentifier();
    if (!current_.IsOperator(u",")) break;
    NextToken();
  }
  return head;
}

ParserNode* Parser2::ParseDeleteTargets() {
  ParserNode* head = nullptr;
  ParserNode* tail = nullptr;
  for (;;) {
    ParserNode* name = NewNode(NodeType::ParameterList);
    name->first = ParseIdentifier();
    if (tail)
      tail->second = name;
    else
      head = name;
    tail = name;
    if (!current_.IsOperator(u",")) break;
    NextToken();
  }
  return head;
}

ParserNode* Parser2::ParseIdentifier() {
  ParserNode* node = NewNode(NodeType::Ident);
  node->line = current_.line;
  // Names are matched by this number from here on, as in ClassifyAssignment and SetFrameSlots,
  // never by their characters. current_.text has to be used before NextToken replaces it.
  node->atom = VMAtoms::InternProgramName(current_.text);
  node->text = VMAtoms::String(node->atom);
  NextToken();
  return node;
}

ParserNode* Parser2::ParseStringLiteral() {
  ParserNode* node = NewNode(NodeType::String);
  node->text = VMString::Make(current_.text);
  NextToken();
  return node;
}

ParserNode* Parser2::ParseNumberLiteral() {
  ParserNode* node = NewNode(NodeType::Float);
  std::string digits;
  // Characters after the 255th are left out of the conversion.
  for (size_t i = 0; i < current_.text.size() && i < 255; ++i) digits.push_back(static_cast<char>(current_.text[i]));
  // The scanner only lets digits, one point, "e" and a sign through, so
  // the C conversion reads exactly the decimal forms (the game keeps the C locale).
  double value = std::strtod(digits.c_str(), nullptr);
  node->number = static_cast<float>(value);
  NextToken();
  return node;
}

ParserNode* Parser2::ParseThis() {
  NextToken();
  return NewNode(NodeType::This);
}

Ref<ScriptProgram> ParseScriptText(std::u16string source, int32_t* errors, SyntaxErrors* report) {
  // The parser works on *program directly, so the program has to exist first. It is returned even
  // when there were errors, with whatever tree came out; callers learn of errors through the two
  // outputs, either of which may be null.
  Ref<ScriptProgram> program = MakeRef<ScriptProgram>();
  Parser2 parser(*program);
  parser.Tokenize(std::move(source));
  parser.Parse();
  if (errors) *errors = parser.ErrorCount();
  if (report) *report = {parser.ErrorCount(), parser.FirstErrorLine()};
  return program;
}
