/*
 * Checks the parser by comparing text dumps of its trees and the exact error lines it prints.
 * Source text goes through ParseText, which parses it, dumps the tree and gathers the printed
 * errors; table-driven tests compare these with literals, and a few tests walk the nodes directly.
 * In a dump each node is its type number, an optional ":" and value, then its children in
 * parentheses. Statements form a chain of 20 nodes, the first child being the statement and the
 * second the rest, so renumbering node types changes nearly every expected string here.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/Parser2.h"
#include "script/memory/VMString.h"

namespace {

// The program reference is kept beside the dump because some tests follow plain node pointers from
// its root; such pointers should not be used after the Parsed they came from is gone.
struct Parsed {
  Ref<ScriptProgram> program;
  std::string dump;
  std::vector<std::string> errors;
};

// The capture has to exist before the parse, since errors are known only as printed lines. The
// count the parser returns must equal the number of lines captured, so an error that is counted
// but not printed, or printed but not counted, fails in whichever test meets it.
Parsed ParseText(const std::string& source) {
  CapturedScriptOutput out;
  Parsed p;
  int32_t errors = 0;
  p.program = ParseScriptText(Utf8ToUtf16(source), &errors);
  p.dump = DumpTree(p.program->root);
  p.errors = out.lines;
  EXPECT_EQ(static_cast<size_t>(errors), p.errors.size()) << source;
  return p;
}

struct TreeCase {
  const char* source;
  const char* tree;
};

// Nesting shows how tightly operators bind: "1 - 2 - 3" gives 12(12(1, 2), 3), grouped from the
// left, while "a = b = 1" nests to the right. A member call such as "a.b(1)" puts the call 51
// under the access 6, whereas "a.b.c" nests its accesses leftwards. Unary plus leaves no node, a
// trailing comma in a call adds no argument, and a leading one adds a 71. The branches of a
// conditional carry the mark "q" when its value is assigned, but not when it stands as a
// statement.
TEST(Parser, ExpressionTrees) {
  const TreeCase cases[] = {
      {"1 - 2 - 3;", "20(12(12(1:1.0, 1:2.0), 1:3.0))"},
      {"2 * 3 + 4;", "20(11(13(1:2.0, 1:3.0), 1:4.0))"},
      {"a = b = 1;", "20(21(3:a, 21(3:b, 1:1.0)))"},
      {"a += 2;", "20(21(3:a, 11(3:a, 1:2.0)))"},
      {"a >>>= b = c;", "20(21(3:a, 39(3:a, 21(3:b, 3:c))))"},
      {"a || b && c;", "20(32(3:a, 31(3:b, 3:c)))"},
      {"a & b == c;", "20(34(3:a, 44(3:b, 3:c)))"},
      {"a | b ^ c & d;", "20(35(3:a, 36(3:b, 34(3:c, 3:d))))"},
      {"a < b << c;", "20(42(3:a, 37(3:b, 3:c)))"},
      {"a === b !== c;", "20(47(46(3:a, 3:b), 3:c))"},
      {"a ~/ b ~% c % d;", "20(15(17(16(3:a, 3:b), 3:c), 3:d))"},
      {"-x.y;", "20(10(6(3:x, 3:y)))"},
      {"-f(1);", "20(10(51(3:f, 8(1:1.0))))"},
      {"+x; ~x; &x; ++x; --x; x++--;", "20(3:x, 20(33(3:x), 20(76(3:x), 20(60(3:x), 20(61(3:x), 20(63(62(3:x))))))))"},
      {"x as int;", "20(5(3:x, 3:int))"},
      {"a has b.c;", "20(73(3:a, 6(3:b, 3:c)))"},
      {"x in e;", "20(75(3:x, 3:e))"},
      {"f(1)(2);", "20(51(51(3:f, 8(1:1.0)), 8(1:2.0)))"},
      {"a[1][2];", "20(4(4(3:a, 1:1.0), 1:2.0))"},
      {"a.b(1);", "20(6(3:a, 51(3:b, 8(1:1.0))))"},
      {"a.b[0];", "20(6(3:a, 4(3:b, 1:0.0)))"},
      {"a.b.c;", "20(6(6(3:a, 3:b), 3:c))"},
      {"f(a,); f(, a); f();", "20(51(3:f, 8(3:a)), 20(51(3:f, 8(71, 8(3:a))), 20(51(3:f))))"},
      {"c ? 1 : 2;", "20(23(3:c, 22(52(1:1.0), 52(1:2.0))))"},
      {"x = c ? 1 : 2;", "20(21(3:x, 23(3:c, 22(52:q(1:1.0), 52:q(1:2.0)))))"},
      {"c1 ? x : c2 ? y : z;", "20(23(3:c1, 22(52(3:x), 52(23(3:c2, 22(52(3:y), 52(3:z)))))))"},
      {"{ }; [ ]; [1, 'a'];", "20(70, 20(72, 20(72(8(1:1.0, 8(2:\"a\"))))))"},
      {"o = { x = 1, func() { } };", "20(21(3:o, 70(8(21(3:x, 1:1.0), 8(50(9))))))"},
      {"f = func(a, b) { return a; };", "20(21(3:f, 50(9(3:a, 9(3:b)), 20(52(3:a)))))"},
      {"var x = y; null; this;", "20(7(3:x, 3:y), 20(71, 20(53)))"},
      {"delete a, b; break; continue;", "20(53(9(3:a, 9(3:b))), 20(27, 20(26)))"},
  };
  for (const TreeCase& c : cases) {
    Parsed p = ParseText(c.source);
    EXPECT_EQ(p.dump, c.tree) << c.source;
    EXPECT_TRUE(p.errors.empty()) << c.source << ": " << (p.errors.empty() ? "" : p.errors[0]);
  }
}

// An empty script still has a root, the single node 71, so callers need not expect a null one. An
// else belongs to the nearest if: in "if (a) if (b) x = 1; else x = 2;" both assignments sit under
// the test of b. The header of a for is three chained 74 nodes, and a part left out becomes 8(71)
// rather than disappearing, which keeps the three positions fixed.
TEST(Parser, StatementTrees) {
  const TreeCase cases[] = {
      {"", "71"},
      {"// only a comment\n/* and another */", "71"},
      {"while (i < 3) i = i + 1;", "20(25(42(3:i, 1:3.0), 20(21(3:i, 11(3:i, 1:1.0)))))"},
      {"if (a) b = 1; else b = 2;", "20(23(3:a, 22(20(21(3:b, 1:1.0)), 20(21(3:b, 1:2.0)))))"},
      {"if (a) { }", "20(23(3:a, 22))"},
      {"if (a) if (b) x = 1; else x = 2;", "20(23(3:a, 22(20(23(3:b, 22(20(21(3:x, 1:1.0)), 20(21(3:x, 1:2.0))))))))"},
      {"yield; yield done;", "20(54, 20(54(3:done)))"},
      {"for (;;) { }", "20(28(74(8(71), 74(8(71), 74(8(71))))))"},
      {"for (i = 0, j = 1; i < 3; i++) x;",
       "20(28(74(8(21(3:i, 1:0.0), 8(21(3:j, 1:1.0))), 74(8(42(3:i, 1:3.0)), 74(8(62(3:i))))), 20(3:x)))"},
      {"foreach (x in a) { y; }", "20(29(75(3:x, 3:a), 20(3:y)))"},
      {"return x;", "20(52(3:x))"},
  };
  for (const TreeCase& c : cases) {
    Parsed p = ParseText(c.source);
    EXPECT_EQ(p.dump, c.tree) << c.source;
    EXPECT_TRUE(p.errors.empty()) << c.source;
  }
}

// Pointers are compared here, not shapes: the target of "a += 2" is one node reached both from the
// assignment and from the addition. The tree is therefore not strictly a tree, and code that
// changes or counts nodes while walking it can meet the same one twice.
TEST(Parser, CompoundAssignmentHoldsItsTargetTwice) {
  Parsed p = ParseText("a += 2;");
  const ParserNode* assignment = p.program->root->first;
  ASSERT_EQ(assignment->type, NodeType::Assignment);
  EXPECT_EQ(assignment->first, assignment->second->first);
  EXPECT_EQ(assignment->second->parent, assignment);
}

// 16777217 is 2^24 + 1, halfway between two floats, and rounds to the even one, 16777216. 1e+40 is
// beyond the range of a float and becomes infinity without a syntax error.
TEST(Parser, NumberLiteralIsTheNearestFloat) {
  Parsed p = ParseText("0.1; 1e+40; 16777217;");
  EXPECT_EQ(p.program->root->first->number, 0.1f);
  EXPECT_EQ(p.program->root->second->first->number, static_cast<float>(1e40));
  EXPECT_EQ(p.program->root->second->second->first->number, 16777216.0f);
}

TEST(Parser, SyntaxErrorsAreReportedAndParsingGoesOn) {
  struct ErrorCase {
    const char* source;
    const char* tree;
    std::vector<std::string> errors;
  };
  const std::string prefix = "DazuV D.Edition Syntax Error @ line ";
  const ErrorCase cases[] = {
      {"!!x;",
       "20(30, 20(3:x))",
       {prefix + "1: Expected integer, identifier, invocation or '(', got '!'", prefix + "1: Expected ';' got '!'"}},
      {"c ? 1;", "20(23(3:c, 22(52(1:1.0))))", {prefix + "1: Expected ':', got ';'"}},
      {"x = 1 y = 2;",
       "20(21(3:x, 1:1.0), 20(21(-, 1:2.0)))",
       {prefix + "1: Expected ';' got 'y'", prefix + "1: Expected integer, identifier, invocation or '(', got '='"}},
      {"return;", "20(52)", {prefix + "1: Expected integer, identifier, invocation or '(', got ';'"}},
      {"while (x) { a = 1;", "20(25(3:x, 20(21(3:a, 1:1.0))))", {prefix + "0: Expected }"}},
      {"a = 1;\nb = 2;\nc = ;",
       "20(21(3:a, 1:1.0), 20(21(3:b, 1:2.0), 20(21(3:c))))",
       {prefix + "3: Expected integer, identifier, invocation or '(', got ';'"}},
      {"foreach (var x in a) { }", "20(29(7(3:x, 3:a)))", {prefix + "1: Expected assignment operator, got 'in'"}},
      {"{ x = 1; }", "20(70(8(21(3:x, 1:1.0))))", {prefix + "1: Expected }", prefix + "1: Expected ';' got '}'"}},
      {"var x; y;", "20(7(3:x, 3:y))", {prefix + "1: Expected assignment operator, got ';'"}},
      {"[a,];", "20(72(8(3:a, 8)))", {prefix + "1: Expected integer, identifier, invocation or '(', got ']'"}},
      // A "}" that closes nothing is reported; the rest of the script still parses.
      {"a = 1; }\nb = 2;",
       "20(21(3:a, 1:1.0), 20(21(3:b, 1:2.0)))",
       {prefix + "1: Unexpected '}' with no matching '{'"}},
  };
  // Whole error lists are compared, so the order and number of messages matter as much as their
  // wording.
  for (const ErrorCase& c : cases) {
    Parsed p = ParseText(c.source);
    EXPECT_EQ(p.dump, c.tree) << c.source;
    EXPECT_EQ(p.errors, c.errors) << c.source;
  }
}

TEST(Parser, DeepNestingAndLongChainsStayWithinTheStack) {
  std::string nested(100000, '(');
  nested += "1" + std::string(100000, ')') + ";";
  Parsed deep = ParseText(nested);
  ASSERT_FALSE(deep.errors.empty());
  EXPECT_NE(deep.errors[0].find("Script nested too deeply"), std::string::npos);

  // These blocks are never closed, so some error is certain at any depth; what matters is that the
  // parser returns.
  std::string blocks;
  for (int i = 0; i < 5000; ++i) blocks += "while (1) { ";
  Parsed deepBlocks = ParseText(blocks);
  EXPECT_FALSE(deepBlocks.errors.empty());

  // A function body that starts past the depth limit, right before a stray
  // closer: the statement list must still move on and end.
  for (int depth = 190; depth <= 205; ++depth) {
    // The sweep of depths puts the function body on either side of the depth limit without naming
    // the limit.
    Parsed stray = ParseText(std::string(depth, '[') + "func(){ ) ;");
    EXPECT_FALSE(stray.errors.empty()) << depth;
    // The text is only some 200 characters long, so a bounded error count shows that recovery
    // moves forward instead of reporting the same token again and again.
    EXPECT_LT(stray.errors.size(), 1000u) << depth;
  }

  // Length is not nesting: neither the sum nor the run of assignments may trip the depth limit.
  // ParseText also dumps the result, so DumpTree has to cope with a tree this deep too.
  std::string chain = "x = 1";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  std::string assignments;
  for (int i = 0; i < 50000; ++i) assignments += "a = ";
  Parsed longChain = ParseText(chain + ";" + assignments + "1;");
  EXPECT_TRUE(longChain.errors.empty());
  // The sum makes about 200,000 nodes (100,000 additions and their literals) and the assignments
  // about 100,000 more, so the bound leaves room below 300,000.
  EXPECT_GT(longChain.program->NodeCount(), 250000u);
}

}  // namespace
