#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "InterpreterTestSupport.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMEval.h"
#include "script/vm/VMConsole.h"
#include "script/memory/VMValueStack.h"

namespace {

struct Case {
  const char* source;
  const char* expected;
};

using Interpreter = ScriptTest;

TEST_F(Interpreter, NamesAndAssignmentShareOrReplaceCells) {
  const Case cases[] = {
      // A misspelt name reads as null and exists from then on.
      {"print(typeof(nothing)); print(this has 'nothing');", "null\n1.0\n"},
      // Numbers and texts replace the entry: a variable declared from it keeps the old value.
      {"b = 1; var a = b; b = 2; print(a, b);", "1.0 2.0\n"},
      // Other kinds change the shared cell in place.
      {"b = [1]; var a = b; b = {}; print(typeof(a));", "scope\n"},
      {"x = 1; y = &x; y = 5; print(x, y);", "1.0 5.0\n"},
      {"x = [1]; y = &x; y = {}; print(typeof(x)); 1 = 2;", "scope\n"},
      {"x = 1; y = &x; y++; print(x);", "2.0\n"},
      {"x = 5; f = func() { x = 1; }; f(); print(x);", "1.0\n"},
      {"x = 5; f = func() { var x = 1; }; f(); print(x);", "5.0\n"},
      {"i = 1; var j = i; i++; print(j);", "2.0\n"},
      {"print(x = 5); print((x = 5) + 1);", "5.0\n6.0\n"},
      {"a = 1; a += 2; a -= 1; a *= 6; a /= 4; a %= 2; print(a);", "1.0\n"},
      {"a = 7; a ~/= 2; a <<= 2; a >>= 1; a |= 1; a &= 5; a ^= 4; a >>>= 1; print(a);", "0.0\n"},
      {"delete q; a = 1; var b = a; delete a; print(typeof(a), typeof(b));", "null undefined\n"},
      {"true = 0; print(true);", "0.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;
}

// A whole literal on the right takes a divide-free path for small whole left
// sides; any other left side, however large, takes the general rule.
TEST_F(Interpreter, ModuloByAWholeLiteralTakesAnyLeftSide) {
  const Case cases[] = {
      {"print(16777215 % 10, -7 % 2, 7.5 % 2);", "5.0 -1.0 1.5\n"},
      {"print(-16777216 % 10, 3e+9 % 7, -3e+9 % 7);", "-6.0 4.0 -4.0\n"},
      {"print(-7e+30 % 2, 1e+30 % 3);", "-0.0 0.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;
}

// The remainder by multiplying agrees with the division, to the sign of a
// zero, for divisors of every width: small left sides, the multiples of the
// divisor around the top of the range, and a spread of others below 2^24.
TEST(ScriptNumbers, ModuloByTheReciprocalIsTheRemainder) {
  const float divisors[] = {1, 2, 3, 7, 10, -7, 641, 65535, 65537, 4194301, 8388609, 16777215};
  auto bits = [](float x) { return __builtin_bit_cast(uint32_t, x); };
  for (const float d : divisors) {
    ParserNode literal;
    literal.type = NodeType::Float;
    literal.number = d;
    const ScriptReciprocal reciprocal = ScriptNumbers::Reciprocal(&literal);
    ASSERT_NE(reciprocal.multiplier, 0u) << d;
    std::vector<float> lefts;
    for (int i = 0; i < 300; ++i) lefts.push_back(static_cast<float>(i));
    const auto ad = static_cast<int64_t>(std::fabs(d));
    for (int64_t k = 16777215 / ad - 2; k <= 16777215 / ad; ++k)
      for (int64_t e = -1; e <= 1; ++e)
        if (k * ad + e >= 0 && k * ad + e < 16777216) lefts.push_back(static_cast<float>(k * ad + e));
    uint32_t x = 12345;
    for (int i = 0; i < 2000; ++i) lefts.push_back(static_cast<float>((x = x * 1664525u + 1013904223u) >> 8));
    for (const float l : lefts)
      for (const float signedLeft : {l, -l})
        ASSERT_EQ(bits(ScriptNumbers::ModuloBy(signedLeft, d, reciprocal)), bits(ScriptNumbers::Modulo(signedLeft, d)))
            << signedLeft << " % " << d;
  }
}

TEST_F(Interpreter, StatementsAndLoops) {
  const Case cases[] = {
      {"", ""},
      {"i = 0; while (i < 3) { i = i + 1; continue; } x = 1; print(i, x);", "3.0 1.0\n"},
      // A break ends the loop and every enclosing list up to the script run.
      {"c = 1; while (c) { break; } print('after');", ""},
      {"f = func() { while (1) { break; } print('not here'); }; r = f(); print(typeof(r));", "special\n"},
      // continue skips the third clause: the body must move on by itself.
      {"for (i = 0; i < 4; i++) { if (i == 1) { i = 2; continue; } print(i); }", "0.0\n2.0\n3.0\n"},
      {"for (i = 0; ; i = i + 1) { print('never'); } print('done');", "done\n"},
      {"n = 0; for (i = 0, j = 10; i < 3; i++, j--) n = n + j; print(n, i);", "27.0 (null)\n"},
      {"if (0.5) print('then'); else print('else'); while (0.5) { print('loop'); break; }", "else\nloop\n"},
      {"if ('t') print('then'); else print('else'); n = 0; while ('t') { n++; if (n > 2) break; }", "else\n"},
      {"o = { b = 2, a = 1, c = 3 }; foreach (k in o) print(k);", "1.0\n2.0\n3.0\n"},
      {"o = { a = 1 }; foreach (k in o) k = 9; print(o.a);", "1.0\n"},
      {"o = { a = [1] }; foreach (k in o) k.push(2); print(o.a.length);", "2.0\n"},
      {"x = c ? 1 : 2; print(x); c = 1; print(c ? 'y' : 'n');", "2.0\ny\n"},
      {"f = func(n) { if (n) { return 'a'; } return 'b'; }; print(f(1), f(0));", "a b\n"},
      {"f = func() { return null; }; i = 0; while (i < 2) { i++; f(); } print(i);", "2.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;
}

TEST_F(Interpreter, YieldSuspendsAndTheNextRunResumes) {
  CapturedScriptOutput out;
  Ref<VMScope> scope = Compile(
      "n = 0; t = 0;"
      "step = func() { print('in', t); yield; print('resumed', t); };"
      "while (1) { yield; n = n + 1; if (n == 2) { step(); } yield t > 3; print('t', t); }");
  for (int run = 0; run < 8; ++run) {
    scope->Run();
    out.lines.push_back("run " + std::to_string(run) + " n " + std::to_string(int(scope->Lookup("n")->number)));
    scope->Lookup("t")->number += 1;
  }
  // Each run resumes where the last one yielded: a bare yield gives up one
  // run, "yield t > 3" waits for t, and a yield inside step() suspends the
  // call statement, the if branch and the loop around it.
  const std::vector<std::string> expected = {
      "run 0 n 0", "run 1 n 1",   "run 2 n 1", "run 3 n 1", "t 4.0", "run 4 n 1", "in 5.0",
      "run 5 n 2", "resumed 6.0", "t 6.0",     "run 6 n 2", "t 7.0", "run 7 n 3",
  };
  EXPECT_EQ(out.lines, expected);
  EXPECT_TRUE(scope->IsSuspended());
}

TEST_F(Interpreter, YieldInsideAForLoopResumesItsClauses) {
  CapturedScriptOutput out;
  Ref<VMScope> scope = Compile("for (i = 0; i < 3; i++) { print(i); yield; } print('end');");
  for (int run = 0; run < 4; ++run) scope->Run();
  EXPECT_EQ(out.Joined(), "0.0\n1.0\n2.0\nend\n");
  EXPECT_FALSE(scope->IsSuspended());
}

TEST_F(Interpreter, CallsAndMembers) {
  const Case cases[] = {
      {"f = func(a, b) { return a + b; }; print(f(1, 2), f(1, 2, 3));", "3.0 3.0\n"},
      {"g = func() { return arguments; }; a = g(4, 5); print(a.length, a[0], a[1]);", "2.0 4.0 5.0\n"},
      {"f = func(a) { a = 9; return arguments[0]; }; print(f(1));", "1.0\n"},
      {"f = func(a) { a = a + 1; return arguments[0] * 10 + a; }; print(f(1));", "12.0\n"},
      // A body that neither names "arguments" nor takes its scope keeps none;
      // one that takes its scope still lists them.
      {"f = func(a, b) { a = a + b; b = 7; return a * 10 + b; }; y = 2; print(f(y, 3), y, f(1, 2, 3));",
       "57.0 2.0 37.0\n"},
      {"g = func(a) { s = this; foreach (k in s) print(typeof(k)); }; g(5, 6);", "number\narray\nscope\n"},
      // Call scopes are reused: each call starts with only its own arguments.
      {"h = func(x) { if (x > 100) return arguments.length; return x; };"
       "p = func(x) { n = 0; for (i = 0; i < x; i++) { n++; } return n; };"
       "print(h(1, 2), h(200), p(3), h(5, 6, 7), p(1), h(300));",
       "1.0 1.0 3.0 5.0 1.0 1.0\n"},
      {"f = func(a) { a.push(1); }; x = []; f(x); print(x.length);", "1.0\n"},
      {"f = func(a) { a++; }; x = 1; f(x); print(x); f(&x); print(x);", "1.0\n2.0\n"},
      {"o = { v = 2, get = func() { return this.v; } }; print(o.get()); o.w = 3; print(o.w);", "2.0\n3.0\n"},
      {"v = 'caller'; f = func() { return this.v; }; print(f());", "caller\n"},
      {"o = { a = [1, 2] }; print(o.a[1]); o.a[1] = 5; print(o.a[1]);", "2.0\n5.0\n"},
      {"print('abc'.length, typeof('abc'.size));", "3.0 null\n"},
      {"f = func() { break; }; print(typeof(f()));", "special\n"},
      {"x = 10; o = { x = 1 }; print(x);", "1.0\n"},
      {"o = { var x = 1 }; print(o.x, typeof(x));", "1.0 null\n"},
      // An argument that replaces the array being called: the call still
      // reaches the array it was made on.
      {"a = [1]; b = a; a.push(a = 7); print(a, b.length, b[1]);", "7.0 2.0 7.0\n"},
      {"a = [1]; a.push(a = [2, 3]); print(a.length, a[1]);", "2.0 3.0\n"},
      // Missing arguments read as null, extra ones only through "arguments";
      // a repeated parameter name takes the later argument.
      {"h = func(a, b) { return arguments; }; x = h(1); y = h(1, 2, 3); print(x.length, typeof(x[1]), y[2]);",
       "2.0 null 3.0\n"},
      {"k = func(a, a) { return a; }; print(k(1, 2));", "2.0\n"},
      // Call scopes are made and dropped on every call: one kept by a value
      // outlives its call untouched by the calls after it, and recursion
      // deeper than the scopes kept for reuse unwinds cleanly.
      {"f = func(n) { return this; }; a = f(1); b = f(2); g = func(m) { return m; }; g(3); g(4); print(a.n, b.n);",
       "1.0 2.0\n"},
      {"d = func(n) { if (n < 1) return 0; return d(n - 1) + 1; }; print(d(200), d(3));", "200.0 3.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;
}

TEST_F(Interpreter, NamesResolveThroughTheCallerChain) {
  const Case cases[] = {
      // A caller's variable hides the global for as long as the caller runs.
      {"x = 1; g = func() { return x; }; f = func() { var x = 2; return g(); }; print(f(), g());", "2.0 1.0\n"},
      {"x = 1; g = func() { return x; }; f = func() { var x = 2; delete x; return g(); }; print(f());", "1.0\n"},
      {"x = 1; g = func() { return x; }; i = 0; while (i < 2) { var x = 5 + i; print(g()); i++; } print(g());",
       "5.0\n6.0\n1.0\n"},
      {"g = func() { return n; }; f = func(n) { if (n > 0) return f(n - 1) + g(); return 0; }; print(f(3));", "6.0\n"},
      // Repeated reads see every change of which variable a name means.
      {"x = 1; i = 0; while (i < 2) { print(x); var x = 5; print(x); i++; }", "1.0\n5.0\n1.0\n5.0\n"},
      {"x = 1; f = func() { var x = 2; print(x); delete x; print(x); }; f();", "2.0\n1.0\n"},
      {"x = 1; var y = x; i = 0; while (i < 2) { print(x); x = 'a' + i; i++; } print(y);", "1.0\na0.0\n1.0\n"},
      // An array keeps the cell, so each store puts a new cell in the variable's place.
      {"a = []; i = 0; while (i < 3) { a.push(i); i = i + 1; } print(i, a[0], a[2]);", "3.0 0.0 2.0\n"},
      {"f = func() { var x = 0; var a = []; while (x < 3) { a.push(x); x = x + 1; } return x * 10 + a[2]; };"
       "print(f());",
       "32.0\n"},
      {"g = func() { return v; }; f = func(v) { return g(); }; print(f(1), f(2), f('t'));", "1.0 2.0 t\n"},
      {"g = func() { return 1; }; h = func() { return g(); }; print(h()); delete g; g = func() { return 2; }; "
       "print(h());",
       "1.0\n2.0\n"},
      {"g = func() { return 1; }; h = func() { return g(); }; k = func() { var g = func() { return 3; }; return h(); };"
       "print(h(), k(), h());",
       "1.0 3.0 1.0\n"},
      // A call's "arguments" is seen from the blocks inside it, and nowhere else.
      {"f = func(a) { if (a) { return arguments[0]; } return 0; }; print(f(4), typeof(arguments));", "4.0 null\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;

  // A script compiled inside another one: its own names hide the outer ones
  // from the outer script's functions that it calls.
  CapturedScriptOutput out;
  Ref<VMScope> outer = vm->Compile(std::string("y = 1; h = func() { return y; };"));
  outer->Run();
  vm->Compile(std::string("print(h());"), outer.get())->Run();
  vm->Compile(std::string("var y = 2; print(h());"), outer.get())->Run();
  vm->Compile(std::string("print(h());"), outer.get())->Run();
  EXPECT_EQ(out.Joined(), "1.0\n2.0\n1.0\n");
}

TEST_F(Interpreter, RuntimeErrors) {
  const Case cases[] = {
      {"f = func(a, b) { return a + b; }; f(1);", "+ operator cannot be used on null objects"},
      {"x = 5; x();", "Variable is not a function. Type given was number"},
      {"nothing();", "Variable is not a function. Type given was null"},
      {"o = {}; print(o.w);", "Variable 'w' does not exist in scope"},
      {"o = null; o.x;", "Can't access scope with null object"},
      {"x = 1; x.y;", "Scope access can only happen in scopes, given type was Float"},
      {"x = break;", "Missing Eval-rule for Break"},
      {"print = func() { };", "Cannot override delegated functions"},
      {"for (a; b) { }", "For loops require 3 expression lists separated by semi-colons"},
      {"foreach (x in [1]) { }", "Type given in foreach statement was not scope or array"},
      {"[10, 20][2];", "Array out of index error, size(2), index(2)"},
      {"[10][-1];", "Array out of index error, size(1), index(-1)"},
      {"[10]['0'];", "Array cannot be accessed with strings"},
      {"s = {}; s[[1]];", "Array keys can only be strings. Type 'Array' is invalid."},
      {"n = null; n[0];", "Can't access array with null object"},
      {"x = 1; x[0];", "Array accessors currently do not support any type except scopes"},
      {"x = 1 as 'Int';", "Cannot cast to type 'Int', type is unknown"},
      {"x = 1 as 2;", "Type to cast to must be in string form"},
      {"x = 1 has 'a';", "Cannot check non-scope values if they have a property"},
      {"x = {} has null;", "Cannot check a non-float or non-string value if they are in a scope"},
      {"x = &null;", "& (reference) operator cannot be used on null objects"},
      {"'abc'.find(1);", "String method find cannot except values other than a string and integer"},
      {"'a'.split(1);", "String method split cannot except anything but a string"},
      {"'a'.join('b');", "String method join cannot except anything but an array"},
      {"'a'.compare(1);", "Cannot compare non-string value"},
      {"x = 1; x.y = 2;", "Scope access can only happen in scopes, given type was Float"},
      {"o = {}; o + 1;", "Scope does not contain overload for + operator"},
      // The callee's type is checked after its arguments, which may change it in place.
      {"f = func(a) { }; f(f = [1]);", "Variable is not a function. Type given was array"},
      {"f = func(a, b) { }; f(1, f = {});", "Variable is not a function. Type given was scope"},
      {"f = func() { }; f(f = [1]);", "Variable is not a function. Type given was array"},
  };
  for (const Case& c : cases) EXPECT_EQ(RuntimeError(c.source), c.expected) << c.source;
}

TEST_F(Interpreter, ScopeOverloadsGetLeftAndRight) {
  EXPECT_EQ(Output("v = { n = 2, add$ = func(l, r) { return l.n + r; }, neg$ = func(x) { return -x.n; },"
                   " eq$ = func(l, r) { return 7; } }; print(v + 3, -v, v == 1);"),
            "5.0 -2.0 7.0\n");
}

// A native object: one property "prop", a method "twice", and + overloaded.
class FakeNative final : public VMNativeObject, public IVMOverloadPlus, public IVMOverloadNegate {
 public:
  Ref<VMValue> Get(VMScope&, const std::string& name) override {
    log += "get " + name + ";";
    return name == "prop" ? VMValue::FromNumber(prop) : Ref<VMValue>();
  }
  Ref<VMValue> Call(VMScope&, const std::string& name, const VMArgs& args) override {
    log += "call " + name + ";";
    return name == "twice" && args.size() == 1 ? VMValue::FromNumber(args[0]->number * 2) : Ref<VMValue>();
  }
  void Set(VMScope&, const std::string& name, const Ref<VMValue>& value) override {
    log += "set " + name + ";";
    if (name == "prop") prop = value->number;
  }
  Ref<VMValue> Apply(VMScope&, const Ref<VMValue>& right) override {
    return VMValue::FromNumber(100 + (right ? right->number : 0));
  }
  Ref<VMValue> Apply(VMScope&) override { return VMValue::FromString("negated"); }
  float prop = 1;
  std::string log;
};

TEST_F(Interpreter, NativeObjectsThroughTheirInterface) {
  auto native = MakeRef<FakeNative>();
  CapturedScriptOutput out;
  Ref<VMScope> scope = Compile(
      "print(obj.prop, obj.twice(4), obj + 1, -obj, typeof(obj), obj.missing == null);"
      "obj.prop = 3; obj.prop++; print(obj && 1); obj.nope = 1;");
  scope->SetVariable("obj", VMValue::FromObject(native));
  ScriptRunResult result = RunContained(*scope, ScriptRunLimits());
  EXPECT_EQ(out.lines[0], "1.0 8.0 101.0 negated internal object 1.0");
  EXPECT_EQ(out.lines[1], "1.0");
  EXPECT_EQ(native->prop, 4.0f);
  EXPECT_EQ(native->log, "get prop;call twice;get missing;get prop;set prop;get prop;set prop;get nope;");
  EXPECT_EQ(result.faultLine, "DazuV D.Edition Runtime Error: Error in assignment, variable returned does not exist");
}

TEST_F(Interpreter, NativeObjectWithoutOverloadsIsRefused) {
  CapturedScriptOutput out;
  Ref<VMScope> scope = Compile("x = obj * 2;");
  scope->SetVariable("obj", VMValue::FromObject(MakeRef<FakeNative>()));
  EXPECT_EQ(RunContained(*scope, ScriptRunLimits()).faultLine,
            "DazuV D.Edition Runtime Error: No * operator overload found for lefthand input object");
}

TEST_F(Interpreter, PrintTypeofAndTheConsole) {
  const Case cases[] = {
      {"print('a', 1, null);", "a 1.0 (null)\n"},
      {"o = { toString = func() { return 'O'; } }; print(o);", "O\n"},
      {"o = { toString = func() { return 1; } }; print(o); p = {}; print(p);", "\n(scope)\n"},
      {"print([1], print, {} == null); print();", "(array) (internal func) 0.0\n\n"},
      {"print(typeof(1), typeof(), typeof(1, 2), typeof('s'), typeof(func() {}));",
       "number undefined undefined string func\n"},
      {"a = 1; var b = a; delete a; print(typeof(b));", "undefined\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Output(c.source), c.expected) << c.source;
  Output("i = 0; while (i < 20) { i; i++; } 'last';");
  auto lines = VMConsole::Instance().Lines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines.back(), "last");
  EXPECT_EQ(lines[lines.size() - 2], "19.0");
}

TEST_F(Interpreter, MachineSetUpAndCompilation) {
  EXPECT_EQ(&ScriptVM::Instance(), &ScriptVM::Instance());
  EXPECT_EQ(Output("print(typeof(true), true + true, false);"), "number 2.0 0.0\n");
  Ref<VMScope> empty = vm->Compile(std::string(""));
  EXPECT_EQ(empty->statements->type, NodeType::Null);
  EXPECT_FALSE(empty->Run());

  CapturedScriptOutput out;
  Ref<VMScope> broken = vm->Compile(std::string("x = 1;; print(x);"));
  EXPECT_TRUE(vm->Root()->HasSyntaxError());
  EXPECT_EQ(out.lines.size(), 1u);
  broken->Run();
  EXPECT_EQ(out.lines.back(), "1.0");
  vm->Compile(std::string("z = 1;"));
  EXPECT_FALSE(vm->Root()->HasSyntaxError());

  Ref<VMScope> a = vm->Compile(std::string("x = 1;"));
  Ref<VMScope> b = vm->Compile(std::string("x = 2; true = 0;"));
  a->Run();
  b->Run();
  EXPECT_EQ(a->FindOwn(VMAtoms::InternUtf8("x"))->number, 1.0f);
  EXPECT_EQ(vm->Compile(std::string("print(true);"))->Run(), nullptr);
  EXPECT_EQ(out.lines.back(), "0.0");
}

TEST_F(Interpreter, ScriptCyclesAreCollected) {
  Output("");  // the library's one sine value is made on first registration and kept
  VMHeap::Collect();
  const size_t before = VMHeap::LiveCount();
  Output(
      "o = { }; o.me = o; a = []; a.push(a); f = func() { var s = this; s.self = s; }; f();"
      "i = 0; while (i < 100) { p = { q = 1 }; p.p = p; i++; }");
  VMHeap::Collect();
  EXPECT_EQ(VMHeap::LiveCount(), before);
  // Scopes kept for reuse live through a collection and serve later calls.
  const std::string fib = "g = func(n) { if (n < 2) return n; return g(n - 1) + g(n - 2); }; ";
  EXPECT_EQ(Output(fib + "print(g(12));"), "144.0\n");
  VMHeap::Collect();
  EXPECT_EQ(Output(fib + "print(g(11));"), "89.0\n");
}

TEST_F(Interpreter, CyclesClosedByCellsThatStartedAsNumbersAreCollected) {
  Output("");
  const char* sources[] = {
      "x = 1; a = []; a.push(x); x = a;",  // the element cell itself becomes the array
      "b = []; b.push(1); t = b.top;",     // the element read back remembers its array
      "b = []; b.push(2); b.top++;",
  };
  for (const char* source : sources) {
    VMHeap::Collect();
    const size_t before = VMHeap::LiveCount();
    Output(source);
    VMHeap::Collect();
    EXPECT_EQ(VMHeap::LiveCount(), before) << source;
  }
}

}  // namespace
