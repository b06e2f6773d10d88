#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "InterpreterTestSupport.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptCosts.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMTextSearch.h"

namespace {

class Charged : public ScriptTest {
 protected:
  // Statements a script ran under a large budget (its loops' statements and
  // calls, and the work it paid for by size).
  int64_t StatementsPaid(const std::string& source) {
    ScriptRunLimits limits;
    limits.statementBudget = 100000000;
    int64_t paid = 0;
    RunContained(limits, [&] {
      Ref<VMScope> scope = Compile(source);
      const int64_t before = ScriptLimits::remainingBudget;
      scope->Run();
      paid = before - ScriptLimits::remainingBudget;
      return Ref<VMValue>();
    });
    return paid;
  }
  // Runs a script under an owner's allowance.
  Outcome RunOwned(ScriptAllowance& allowance, const std::string& source) {
    const ScopedAllowance owned(&allowance);
    ScriptRunLimits limits;
    limits.statementBudget = 10000000;
    limits.buildBudget = int64_t{1} << 30;
    CapturedScriptOutput out;
    Ref<VMScope> scope = Compile(source);
    ScriptRunResult result = RunContained(*scope, limits);
    return {out.Joined(), result.ok ? std::string() : result.faultLine};
  }
};

using WorkCharges = Charged;
using Allowance = Charged;

// Each kind of work that grows with what it touches pays by its size: a
// script doing it three times on long texts pays at least the units it
// touched, where the same script on short texts pays a handful of statements.
TEST_F(WorkCharges, WorkThatGrowsWithItsInputPaysByItsSize) {
  struct Case {
    const char* name;
    const char* setup;     // defines s and t of `n` code units
    const char* work;      // done three times
    int64_t unitsPerTurn;  // at least, in multiples of n
  };
  const Case cases[] = {
      {"find", "t = s + 'b';", "k = s.find(t);", 2},
      {"contains", "t = s + 'b';", "k = s.contains(t);", 2},
      {"findLast", "t = 'b' + s;", "k = s.findLast(t);", 2},
      {"split", "t = 'b';", "k = s.split(t);", 1},
      {"equality", "t = s + '';", "k = s == t;", 1},
      {"strict equality", "t = s + '';", "k = s === t;", 1},
      {"concatenation", "t = 'b';", "k = s + t;", 1},
      // Appended in place, it pays as the concatenation it stands for.
      {"append", "t = 'b';", "s = s + t;", 1},
      {"key", "o = {};", "o[s] = 1;", 1},
      {"membership", "o = {};", "k = o has s;", 1},
      {"conversion", "t = 'b';", "k = s as 'float';", 1},
      {"calls in one statement", "f = func() { return 1; };", "k = f() + f() + f() + f();", 0},
  };
  for (const Case& c : cases) {
    for (const int n : {8, 8000}) {
      const std::string source =
          "s = 'a' * " + std::to_string(n) + "; " + c.setup + " i = 0; while (i < 3) { " + c.work + " i = i + 1; }";
      const int64_t paid = StatementsPaid(source);
      if (n == 8) {
        EXPECT_LT(paid, 60) << c.name;
      } else {
        EXPECT_GE(paid, 3 * c.unitsPerTurn * n / ScriptCosts::kUnitsPerStatement) << c.name;
      }
    }
  }
  // Every call made inside an expression pays, not one per statement.
  const int64_t one = StatementsPaid("f = func() { return 1; }; k = f();");
  const int64_t many = StatementsPaid("f = func() { return 1; }; k = f() + f() + f() + f() + f() + f();");
  EXPECT_GE(many - one, 5);
}

// Work inside one statement pays by the nodes it evaluates, whichever way
// the interpreter takes: one statement of `n` parts pays at least n / 8
// statements, and a loop of it is stopped by the budget after a few turns.
TEST_F(WorkCharges, WorkInsideOneStatementPaysByItsNodes) {
  // Each case's statement made of n parts, `part(i)` joined by `glue`.
  struct Case {
    const char* name;
    const char* setup;
    const char* head;
    const char* glue;
    const char* tail;
    std::string (*part)(int);
    // Parts that nest one inside the next (a chain, a sum) are fewer: an
    // instrumented build's frames are large, and 4,000 levels would pass
    // the stack the machine lets a script use.
    bool nested = false;
  };
  auto zero = [](int) { return std::string("0"); };
  auto name = [](int i) { return "v" + std::to_string(i); };
  auto empty = [](int i) { return std::string(i % 2 ? "{}" : "[]"); };
  const Case cases[] = {
      {"arguments", "f = func() { return 0; };", "f(", ", ", ");", zero},
      {"named arguments", "f = func() { return 0; }; v0 = 0;", "f(", ", ", ");", [](int) { return std::string("v0"); }},
      {"empty literals as arguments", "f = func() { return 0; };", "f(", ", ", ");", empty},
      {"array literal", "", "a = [", ", ", "];", zero},
      {"assignment chain", "", "", " = ", " = 0;", name, true},
      {"delete list", "", "delete ", ", ", ";", name},
      {"for steps", "", "for (i = 0; i < 1; ", ", ", ") { }", [](int) { return std::string("i++"); }},
      {"numbers", "", "x = ", " + ", ";", [](int) { return std::string("1"); }, true},
      {"parameters", "", "f = func(", ", ", ") { return 0; }; f();", name},
      {"frame call", "", "f = func(a) { return ", " + ", "; }; f(1); f(2);", [](int) { return std::string("a"); },
       true},
  };
  for (const Case& c : cases) {
    const int n = c.nested ? 1000 : 4000;
    std::string statement = c.head;
    for (int i = 0; i < n; ++i) statement += (i ? c.glue : "") + c.part(i);
    statement += c.tail;
    EXPECT_GE(StatementsPaid(std::string(c.setup) + statement), n / ScriptCosts::kNodesPerStatement) << c.name;
    // In a loop, the budget of a creature's run stops it within a few turns.
    ScriptRunLimits limits;
    limits.statementBudget = 20000;
    const std::string loop = std::string(c.setup) + "turns = 0; while (1) { turns = turns + 1; " + statement + " }";
    int64_t turns = -1;
    RunContained(limits, [&] {
      Ref<VMScope> scope = Compile(loop);
      struct Read {
        Ref<VMScope>& scope;
        int64_t& turns;
        ~Read() {
          if (const VMValue* t = scope->Lookup("turns")) turns = static_cast<int64_t>(t->number);
        }
      } read{scope, turns};
      scope->Run();
      return Ref<VMValue>();
    });
    EXPECT_GT(turns, 0) << c.name;
    EXPECT_LE(turns, 20000 * ScriptCosts::kNodesPerStatement / n + 1) << c.name;
  }
}

// The search methods find what the standard search finds, in time linear in
// the texts (a needle of 8 k 'a's and a 'b' in 16 k 'a's took minutes).
TEST(TextSearch, FindsWhatTheStandardSearchFinds) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text;
    std::u16string needle;
    const size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + random() % 2);
    const size_t needleLength = random() % 5;
    for (size_t i = 0; i < needleLength; ++i) needle += static_cast<char16_t>(u'a' + random() % 2);
    const TextSearcher search(needle);
    const size_t at = random() % 30;
    EXPECT_EQ(search.Find(text, at), at > text.size() ? std::u16string::npos : text.find(needle, at));
    EXPECT_EQ(search.FindLast(text, at), text.rfind(needle, at));
    EXPECT_EQ(search.FindLast(text), text.rfind(needle));
  }
  const std::u16string text(1 << 20, u'a');
  const std::u16string needle = std::u16string(1 << 19, u'a') + u'b';
  EXPECT_EQ(TextSearcher(needle).Find(text), std::u16string::npos);
  EXPECT_EQ(TextSearcher(needle).FindLast(text), std::u16string::npos);
}

TEST_F(WorkCharges, ALiteralKeepsTheLengthABuiltTextMay) {
  ScriptRunLimits limits;
  limits.statementBudget = 1000;
  limits.maxTextLength = 100;
  EXPECT_EQ(Run("s = '" + std::string(100, 'x') + "'; print(s.length);", limits).output, "100.0\n");
  EXPECT_EQ(Run("s = '" + std::string(101, 'x') + "';", limits).fault,
            "DazuV D.Edition Runtime Error: Text longer than the limit of 100");
}

// What an owner's runs keep, whichever way they keep it, stops at its
// allowance with one fault line, and counts no more once it is let go.
TEST_F(Allowance, WhatARunKeepsStopsAtItsAllowance) {
  const char* keepers[] = {
      "while (1) { keep.push('x' * 1000); }",
      "while (1) { keep.push(0); }",
      "i = 0; while (1) { t[i] = 0; i = i + 1; }",
      "s = 'k' * 1000; i = 0; while (1) { t[s + i] = 0; i = i + 1; }",
      "while (1) { keep.push({ a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, j = 10 }); }",
      "while (1) { b = []; b.length = 500; keep.push(b); }",
  };
  constexpr int64_t kLimit = 4 << 20;
  for (const char* keeper : keepers) {
    ScriptAllowance allowance(kLimit);
    // The first run makes the tables, the next one (a level's next update, a
    // creature's next cell) fills them.
    Ref<VMScope> kept;
    {
      const ScopedAllowance owned(&allowance);
      kept =
          Compile(std::string("keep; t; if (ready == null) { ready = 1; keep = []; t = {}; } else { ") + keeper + " }");
      ASSERT_TRUE(RunContained(*kept, TestLimits()).ok);
    }
    ScriptRunLimits limits;
    limits.statementBudget = 100000000;
    limits.buildBudget = int64_t{1} << 30;
    ScriptRunResult result;
    {
      const ScopedAllowance owned(&allowance);
      CapturedScriptOutput out;
      result = RunContained(*kept, limits);
    }
    EXPECT_EQ(result.faultLine, "DazuV D.Edition Runtime Error: Kept more than the allowance of 4194304 bytes")
        << keeper;
    // An array's storage may double on its last push.
    EXPECT_LT(allowance.Kept(), 2 * kLimit) << keeper;
    kept->ClearVariables();
    kept = nullptr;
    allowance.ForgetNames();
    // What stays is the program's own (its literals), not what the runs kept.
    EXPECT_LT(allowance.Kept(), 64 << 10) << keeper;
  }
}

TEST_F(Allowance, CallsKeepWithinItAndTheGameScriptsCountNothing) {
  ScriptAllowance allowance(1000);
  EXPECT_TRUE(allowance.TryKeep(600));
  EXPECT_FALSE(allowance.TryKeep(600));
  EXPECT_EQ(allowance.Kept(), 600);
  allowance.Release(600);
  EXPECT_TRUE(allowance.TryKeep(1000));
  // A run outside any owner counts to no one.
  EXPECT_EQ(Output("a = []; i = 0; while (i < 1000) { a.push('x' * 100); i = i + 1; } print(a.length);"), "1000.0\n");
  EXPECT_EQ(allowance.Kept(), 1000);
}

// Names made to share one value of the library's string hash (the name
// table's hash before it was keyed): two-block keys whose second block
// undoes what the first did to the hash's state.
std::vector<std::u16string> CollidingNames(size_t count) {
  constexpr uint64_t kMul = 0xc6a4a7935bd1e995ull;
  uint64_t inverse = kMul;
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  auto shiftMix = [](uint64_t v) { return v ^ (v >> 47); };  // its own inverse
  auto mix = [&](uint64_t block) { return shiftMix(block * kMul) * kMul; };
  auto unmix = [&](uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
  const uint64_t start = 0xc70f6907ull ^ (16 * kMul);  // the seed, and 16 bytes
  constexpr uint64_t kState = 0x0123456789abcdefull;   // before the last multiply
  std::vector<std::u16string> names;
  for (uint64_t i = 0; names.size() < count; ++i) {
    const uint64_t first = 0x0061006100610061ull + i;  // "aaaa" and on
    const uint64_t second = unmix(((start ^ mix(first)) * kMul) ^ kState);
    std::u16string name(8, u' ');
    for (int k = 0; k < 4; ++k) {
      name[k] = static_cast<char16_t>(first >> (16 * k));
      name[4 + k] = static_cast<char16_t>(second >> (16 * k));
    }
    names.push_back(name);
  }
  return names;
}

// Keys crafted to collide cost the name table a few probes each, interned,
// found and forgotten (the old table scanned all of them on each).
TEST_F(Allowance, CraftedNamesDoNotMakeTheNameTableScan) {
  constexpr size_t kCount = 4000;
  const std::vector<std::u16string> names = CollidingNames(kCount);
#ifdef __GLIBCXX__
  const size_t shared = std::hash<std::u16string>{}(names[0]);
  for (const std::u16string& name : names) ASSERT_EQ(std::hash<std::u16string>{}(name), shared);
#endif
  ScriptAllowance allowance(int64_t{64} << 20);
  const uint64_t before = VMAtoms::ProbesForTests();
  {
    const ScopedAllowance owned(&allowance);
    for (const std::u16string& name : names) VMAtoms::InternKey(name);
  }
  for (const std::u16string& name : names) EXPECT_GE(VMAtoms::Find(name), 0);
  allowance.ForgetNames();
  for (const std::u16string& name : names) EXPECT_EQ(VMAtoms::Find(name), -1);
  EXPECT_LT(VMAtoms::ProbesForTests() - before, 4 * 8 * kCount);
}

// Runs of an owner whose heap stands past its allowance (a creature's
// cells, one run each) are stopped at their first build; they collect in
// proportion to what they made, not once each (each collected the whole
// heap).
TEST_F(Allowance, CollectionsKeepPaceWithWhatIsMadeAtTheAllowance) {
  const std::string fill =
      "keep; if (keep == null) { keep = []; i = 0; while (i < 20000) { keep.push({}); i = i + 1; } }";
  int64_t filled = 0;
  {
    ScriptAllowance measure(int64_t{1} << 30);
    EXPECT_EQ(RunOwned(measure, fill).fault, "");
    filled = measure.Kept();
  }
  ScriptAllowance allowance(filled + 1024);
  const ScopedAllowance owned(&allowance);
  Ref<VMScope> scope = Compile(fill + " f = func() { return 0; }; f(); s = 'x' * 2048;");
  const size_t before = vmMemory.heap.collections;
  constexpr int kRuns = 200;
  int stopped = 0;
  for (int run = 0; run < kRuns; ++run) stopped += !RunContained(*scope, TestLimits()).ok;
  // The first fills it past the allowance (its text), the rest are stopped.
  EXPECT_EQ(stopped, kRuns - 1);
  EXPECT_LE(vmMemory.heap.collections - before, 3u);
  scope->ClearVariables();
}

// The keys a stranger's runs made leave the name table when it forgets
// them; a name the game interned meanwhile stays, and the owner's own table
// stays usable.
TEST_F(Allowance, ForgottenKeysLeaveTheNameTable) {
  ScriptAllowance allowance(int64_t{64} << 20);
  EXPECT_EQ(RunOwned(allowance,
                     "t = {}; t['stranger key one'] = 1; t['stranger key two'] = 2; t['kept by game'] = 3; "
                     "print(t['stranger key one']);")
                .output,
            "1.0\n");
  EXPECT_GE(VMAtoms::Find(u"stranger key one"), 0);
  // Another owner's table uses one of its keys too (a level, another creature).
  ScriptAllowance other(int64_t{64} << 20);
  EXPECT_EQ(RunOwned(other, "u = {}; u['stranger key two'] = 5;").fault, "");
  const int32_t shared = VMAtoms::Find(u"stranger key two");
  const int32_t pinned = VMAtoms::Intern(u"kept by game");
  const int64_t before = allowance.Kept();
  allowance.ForgetNames();
  EXPECT_EQ(VMAtoms::Find(u"stranger key one"), -1);
  EXPECT_EQ(VMAtoms::Find(u"stranger key two"), shared);
  EXPECT_EQ(VMAtoms::Find(u"kept by game"), pinned);
  EXPECT_LT(allowance.Kept(), before);
  // Keys made outside any owner stay for good.
  EXPECT_EQ(Output("t = {}; t['game key'] = 1;"), "");
  EXPECT_GE(VMAtoms::Find(u"game key"), 0);
}

// The names an owner's programs were first to use stay while it lives (its
// programs still run after its keys are forgotten) and leave the name table
// when it goes; one the game used meanwhile stays. What it handed the game
// still runs, naming a forgotten name as ''.
TEST_F(Allowance, AnOwnersProgramNamesGoWithIt) {
  constexpr int kNames = 3000;
  std::string source = "f = func(own_param_a, own_param_b) { return own_param_a + own_param_b; }; total = f(1, 2);";
  for (int i = 0; i < kNames; ++i) source += " own_name_" + std::to_string(i) + " = " + std::to_string(i) + ";";
  source += " t = {}; t['own run key'] = 1; used_by_game_too = 1; kept.push(func(o) { return o.own_member; });";
  source += " print(total + own_name_2999 + t['own run key']);";
  Ref<VMScope> game = Compile("kept = [];");
  ASSERT_TRUE(RunContained(*game, TestLimits()).ok);
  const VMAtoms::Held before = VMAtoms::HeldForTests();
  {
    ScriptAllowance allowance(int64_t{64} << 20);
    Ref<VMScope> program;
    {
      const ScopedCompile compiled(&allowance);
      program = vm->Compile(source, game.get());
    }
    EXPECT_GT(allowance.Kept(), kNames * VMAtoms::kEntryBytes);
    for (int run = 0; run < 2; ++run) {
      const ScopedAllowance owned(&allowance);
      CapturedScriptOutput out;
      EXPECT_TRUE(RunContained(*program, TestLimits()).ok);
      EXPECT_EQ(out.Joined(), "3003.0\n") << run;
      // The load's end: its keys go, its programs' names stay.
      allowance.ForgetNames();
      EXPECT_EQ(VMAtoms::Find(u"own run key"), -1);
      EXPECT_GE(VMAtoms::Find(u"own_name_2999"), 0);
    }
    EXPECT_GE(VMAtoms::HeldForTests().names, before.names + kNames);
    VMAtoms::Intern(u"used_by_game_too");
    program->ClearVariables();
  }
  const VMAtoms::Held after = VMAtoms::HeldForTests();
  EXPECT_EQ(after.names, before.names + 1);
  EXPECT_LT(after.bytes - before.bytes, 256);
  for (const char16_t* gone : {u"own_name_0", u"own_name_2999", u"own_param_b", u"own_member"})
    EXPECT_EQ(VMAtoms::Find(gone), -1);
  EXPECT_GE(VMAtoms::Find(u"used_by_game_too"), 0);
  CapturedScriptOutput out;
  Ref<VMScope> call = vm->Compile("kept[0]({});", game.get());
  EXPECT_EQ(RunContained(*call, TestLimits()).faultLine,
            "DazuV D.Edition Runtime Error: Variable '' does not exist in scope");
  game->ClearVariables();
}

// Memory that runs out inside a contained run ends that run as a fault.
class ThrowBadAlloc final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope&, const VMArgs&) override { throw std::bad_alloc(); }
};

TEST_F(Allowance, MemoryRunningOutEndsTheRunNotTheGame) {
  Ref<VMScope> scope = Compile("x = 1; exhaust(); x = 2;");
  scope->DefineDelegate("exhaust", MakeRef<ThrowBadAlloc>());
  CapturedScriptOutput out;
  const ScriptRunResult result = RunContained(*scope, TestLimits());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.faultLine, "DazuV D.Edition Runtime Error: Out of memory");
  EXPECT_EQ(out.Joined(), "DazuV D.Edition Runtime Error: Out of memory\n");
  EXPECT_EQ(Output("print(1 + 1);"), "2.0\n");
}

}  // namespace
