#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "InterpreterTestSupport.h"
#include "platform/Fatal.h"
#include "platform/LongWork.h"
#include "script/ScriptCosts.h"

namespace {

using Limits = ScriptTest;

// Runs a script under its own default limits from inside another run.
class RunContainedDelegate final : public IVMDelegate {
 public:
  explicit RunContainedDelegate(Ref<VMScope> scope, ScriptRunLimits limits = {})
      : scope_(std::move(scope)), limits_(limits) {}
  Ref<VMValue> Invoke(VMScope&, const VMArgs&) override {
    RunContained(*scope_, limits_);
    return nullptr;
  }

 private:
  Ref<VMScope> scope_;
  ScriptRunLimits limits_;
};

// A native function giving a text of `length` units.
class TextDelegate final : public IVMDelegate {
 public:
  explicit TextDelegate(size_t length) : length_(length) {}
  Ref<VMValue> Invoke(VMScope&, const VMArgs&) override { return VMValue::FromText(std::u16string(length_, u'x')); }

 private:
  size_t length_;
};

ScriptRunLimits Contained() {
  ScriptRunLimits limits;
  limits.statementBudget = 5000;
  limits.maxCallDepth = 50;
  limits.maxTextLength = 1000;
  limits.maxArrayLength = 100;
  limits.buildBudget = 100000;
  limits.protectRootNames = true;
  return limits;
}

TEST_F(Limits, RunawayScriptsAreContained) {
  const std::string prefix = "DazuV D.Edition Runtime Error: ";
  struct Case {
    const char* source;
    const char* fault;
  };
  const Case cases[] = {
      {"while (1) { }", "Statement budget exhausted"},
      {"for (;1;) { }", "Statement budget exhausted"},
      {"f = func() { f(); }; f();", "Call depth limit of 50 reached"},
      {"s = 'x' * 2000;", "Text longer than the limit of 1000"},
      {"s = 'x'; while (1) { s = s + s; }", "Text longer than the limit of 1000"},
      {"s = ''; while (1) { s += 'abc'; }", "Text longer than the limit of 1000"},
      {"a = []; while (1) { a.push(1); }", "Array longer than the limit of 100"},
      {"a = []; a.length = 1e+9;", "Array longer than the limit of 100"},
      {"a = []; while (1) { a.push('x' * 900); }", "Built more than the limit of 100000 bytes"},
      {"a = []; while (1) { b = []; b.length = 90; a.push(b); }", "Built more than the limit of 100000 bytes"},
      {"s = 'x' * 999; while (1) { t = s + 'y'; }", "Built more than the limit of 100000 bytes"},
      {"a = ['x' * 999]; while (1) { t = '-'.join(a); }", "Built more than the limit of 100000 bytes"},
      {"s = 'xxxxxxxxx,' * 99; while (1) { t = s.split(','); }", "Built more than the limit of 100000 bytes"},
      {"true = 0;", "Cannot change true, false, print or typeof from this script"},
      {"print = 1;", "Cannot change true, false, print or typeof from this script"},
      {"this.false = 1;", "Cannot change true, false, print or typeof from this script"},
      {"t = &true; t++;", "Cannot change true, false, print or typeof from this script"},
      {"[true][0] = 5;", "Cannot change true, false, print or typeof from this script"},
      {"var t = true; delete t;", "Cannot change true, false, print or typeof from this script"},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.source, Contained());
    EXPECT_EQ(o.fault, prefix + c.fault) << c.source;
  }
  // Nothing leaked into the root: the protected names still hold.
  EXPECT_EQ(Output("print(true, false, typeof(print), typeof(typeof));"), "1.0 0.0 internal func internal func\n");
  // A shadowing variable of the script's own is allowed.
  EXPECT_EQ(Run("var true = 5; print(true);", Contained()).output, "5.0\n");
}

TEST_F(Limits, DeepRecursionFaultsInsteadOfOverflowingTheStack) {
  ScriptRunLimits deep;
  deep.maxCallDepth = 1000000;
  Outcome o = Run("f = func(n) { return 1 + f(n + 1); }; f(0);", deep);
  EXPECT_EQ(o.fault, "DazuV D.Edition Runtime Error: Script nested too deeply");
  std::string chain = "x = 1";
  for (int i = 0; i < 200000; ++i) chain += " + 1";
  EXPECT_EQ(Run(chain + ";").fault, "DazuV D.Edition Runtime Error: Script nested too deeply");
}

TEST_F(Limits, BudgetCountsOnlyTheContainedRunAndRestores) {
  ScriptRunLimits small;
  // Ten statements and loop turns, the call to print, and what their nodes
  // add (a statement per eight nodes, each statement one of them).
  small.statementBudget = 15;
  EXPECT_EQ(Run("i = 0; while (i < 3) { i++; } print(i);", small).output, "3.0\n");
  EXPECT_NE(Run("i = 0; while (i < 30) { i++; }", small).fault, "");
  // After the contained runs the default limits are back.
  EXPECT_EQ(ScriptLimits::Current().statementBudget, -1);
  EXPECT_EQ(Output("i = 0; while (i < 1000) { i++; } print(i);"), "1000.0\n");
}

// A run raised inside another (an event inside a level's update) draws on
// what the outer run has left: 32 of them do not each take a full budget.
TEST_F(Limits, ANestedRunDrawsOnTheBudgetOfTheRunThatRaisedIt) {
  Ref<VMScope> inner = Compile("if (turns == null) { turns = 0; } while (1) { turns = turns + 1; }");
  ScriptRunLimits own;
  own.statementBudget = 100000;
  Ref<VMScope> outer = Compile("i = 0; while (i < 32) { raise(); i = i + 1; }");
  outer->DefineDelegate("raise", MakeRef<RunContainedDelegate>(inner, own));
  EXPECT_EQ(RunContained(*outer, Contained()).faultLine, "DazuV D.Edition Runtime Error: Statement budget exhausted");
  const VMValue* turns = inner->Lookup("turns");
  ASSERT_NE(turns, nullptr);
  EXPECT_GT(turns->number, 100.0f);
  EXPECT_LT(turns->number, static_cast<float>(Contained().statementBudget));
}

// What a native function gives back is held to the text limit and paid for
// by its length.
TEST_F(Limits, ANativeResultIsHeldToTheTextLimitAndPaidFor) {
  Ref<VMScope> scope = Compile("s = long(); t = long(); u = long();");
  scope->DefineDelegate("long", MakeRef<TextDelegate>(3000));
  ScriptRunLimits limits = Contained();
  limits.maxTextLength = 4000;
  limits.statementBudget = 100;
  EXPECT_EQ(RunContained(*scope, limits).faultLine, "DazuV D.Edition Runtime Error: Statement budget exhausted");
  limits.statementBudget = 1000;
  EXPECT_TRUE(RunContained(*scope, limits).ok);
  limits.maxTextLength = 1000;
  EXPECT_EQ(RunContained(*scope, limits).faultLine,
            "DazuV D.Edition Runtime Error: Text longer than the limit of 1000");
}

// Past a stretch's deadline a run under a budget stops with its line; the
// game's own run only lets the window's events in, and ends by itself.
int64_t fakeNow = 0;
int64_t FakeClock() { return fakeNow += 5; }

TEST_F(Limits, AStretchPastItsDeadlineStopsABudgetedRunOnly) {
  LongWork::SetSourcesForTests(&FakeClock, nullptr);
  {
    LongWork::Stretch stretch("the test's work", 1000, 0);
    ScriptRunLimits limits;
    limits.statementBudget = int64_t{1} << 40;
    EXPECT_EQ(Run("while (1) { }", limits).fault,
              "DazuV D.Edition Runtime Error: Stopped: the test's work took more than 1000 ms");
    EXPECT_EQ(stretch.Stopped(), LongWork::Stop::Deadline);
    Ref<VMScope> own = Compile("i = 0; while (i < 100000) { i = i + 1; } print(i);");
    CapturedScriptOutput out;
    RunTrusted(*own);
    EXPECT_EQ(out.Joined(), "100000.0\n");
  }
  LongWork::SetSourcesForTests(nullptr, nullptr);
}

TEST_F(Limits, AFaultLeavesTheMachineUsable) {
  EXPECT_NE(Run("x = 1 / 0;").fault, "");
  EXPECT_NE(Run("f = func() { return 1 / 0; }; g = func() { return f(); }; g();").fault, "");
  EXPECT_EQ(Output("f = func(n) { if (n) return f(n - 1); return 'ok'; }; print(f(100));"), "ok\n");
}

// A fault in one of the game's own scripts is printed once, by the fatal
// path, which ends the process; a contained run inside it reports its own
// fault and goes on.
TEST_F(Limits, TrustedRunFaultIsPrintedOnceByTheFatalPath) {
  EXPECT_EXIT(
      {
        int printed = 0;
        SetScriptPrintSink([&](const std::string&) { ++printed; });
        SetScriptLogSink([&](const std::string&) { ++printed; });
        SetFatalHook([&](const std::string& message) {
          std::fprintf(stderr, "printed %d before the fatal path: %s\n", printed, message.c_str());
        });
        Ref<VMScope> scope = Compile("contained(); x = 2 / 0;");
        scope->DefineDelegate("contained", MakeRef<RunContainedDelegate>(Compile("print(1 / 0);")));
        RunTrusted(*scope);
      },
      ::testing::ExitedWithCode(255),
      "printed 2 before the fatal path: DazuV D.Edition Runtime Error: Division by 0 error");
}

}  // namespace
