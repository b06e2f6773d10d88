/*
 * Runs one-line scripts against the registered math and random functions, then calls the
 * conversion and argument-count helpers directly from C++. Eval stores an expression in a script
 * variable and reads its number back, while the Output and Run helpers serve the cases that need
 * printed text or a fault line. Scripts within one fixture test share a machine, so root entries
 * carry over between them. The random generator is shared with C++ code, so its test sets the seed
 * before predicting draws.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "InterpreterTestSupport.h"
#include "platform/Random.h"
#include "script/vm/VMConversions.h"

namespace {

using Library = ScriptTest;

// The number a one-expression script gives.
float Eval(ScriptTest* test, Ref<VM>& vm, const std::string& expression) {
  (void)test;
  CapturedScriptOutput out;
  Ref<VMScope> scope = vm->Compile("r = " + expression + ";");
  // Must come before Run: the names are looked up as the script executes, and an unknown one reads
  // as null.
  RegisterStandardLibrary(*scope);
  scope->Run();
  return scope->Lookup("r")->number;
}

TEST_F(Library, MathIsSinglePrecisionOfDoublePrecision) {
  const float deg = std::bit_cast<float>(uint32_t{0x3C8EFA35});
  const float rad = std::bit_cast<float>(uint32_t{0x42652EE1});
  struct Case {
    const char* expression;
    float expected;
  };
  // Expected values repeat the library's rounding: angles are scaled in float, the function runs
  // in double, and the result is narrowed. So sin(180) is a tiny nonzero number. In clamp(5, 10,
  // 0) the limits are reversed and the lower one, 10, wins.
  const Case cases[] = {
      {"sin(30)", 0.5f},
      {"sin(180)", static_cast<float>(std::sin(static_cast<double>(180.0f * deg)))},
      {"cos(90)", static_cast<float>(std::cos(static_cast<double>(90.0f * deg)))},
      {"asin(1)", 90.0f},
      {"atan2(1, 0)", 90.0f},
      {"atan(1)", 45.0f},
      {"asin(0.3)", static_cast<float>(std::asin(static_cast<double>(0.3f))) * rad},
      {"atan2r(1, 2)", static_cast<float>(std::atan2(1.0, 2.0))},
      {"pow(1.1, 3.3)", static_cast<float>(std::pow(static_cast<double>(1.1f), static_cast<double>(3.3f)))},
      {"exp(1)", static_cast<float>(std::exp(1.0))},
      {"log(10)", static_cast<float>(std::log(10.0))},
      {"sqrt(2)", static_cast<float>(std::sqrt(2.0))},
      {"floor(-1.5)", -2.0f},
      {"ceil(-1.5)", -1.0f},
      {"clamp(5, 10, 0)", 10.0f},
      {"clamp(5, 0, 3)", 3.0f},
      {"clamp(2, 0, 3)", 2.0f},
      {"sgn(-2)", -1.0f},
      {"PI", std::bit_cast<float>(uint32_t{0x40490FDB})},
      {"TWOPI", std::bit_cast<float>(uint32_t{0x40C90FDB})},
      {"HALFPI", std::bit_cast<float>(uint32_t{0x3FC90FDB})},
  };
  // Comparing bits catches a last-digit difference or a wrong zero sign, which float equality
  // could miss.
  for (const Case& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(Eval(this, vm, c.expression)), std::bit_cast<uint32_t>(c.expected))
        << c.expression;
  EXPECT_TRUE(std::signbit(Eval(this, vm, "abs(0 * -1)")));
  EXPECT_EQ(Eval(this, vm, "sgn(0 * -1)"), 0.0f);
  // sqrt(-1) is NaN, and both min and max here give back their second argument, so swapping the
  // operands would change the result.
  EXPECT_EQ(Eval(this, vm, "min(sqrt(-1), 2)"), 2.0f);
  EXPECT_TRUE(std::isnan(Eval(this, vm, "max(2, sqrt(-1))")));
  EXPECT_EQ(Eval(this, vm, "sgn(sqrt(-1))"), 0.0f);
}

TEST_F(Library, SinGoesToTheRootAndTheRestStayInTheScope) {
  EXPECT_EQ(Output("print(sin(90), typeof(cos));"), "1.0 internal func\n");
  // A script compiled without the library still sees sin, not cos.
  CapturedScriptOutput out;
  // Calls vm->Compile directly, because the fixture's Compile would register the library again. It
  // relies on the Output call above having put sin in the root.
  vm->Compile(std::string("print(sin(90), typeof(cos));"))->Run();
  EXPECT_EQ(out.Joined(), "1.0 null\n");
}

TEST_F(Library, ArgumentCountsAreChecked) {
  // These faults lack the runtime error prefix, so the test reads the raw fault line instead of
  // using RuntimeError.
  EXPECT_EQ(Run("sin(1, 2);").fault, "sin has too many parameters. Maximum is 1");
  EXPECT_EQ(Run("clamp(1, 2);").fault, "clamp has too few parameters. Minimum is 3");
  EXPECT_EQ(Run("rand();").fault, "rand has too few parameters. Minimum is 1");
  EXPECT_EQ(Run("rnd(1, 2, 3);").fault, "rnd has too many parameters. Maximum is 2");
  EXPECT_EQ(Run("seed(1, 2);").fault, "seed has too many parameters. Maximum is 1");
}

TEST_F(Library, RandomFollowsTheSharedGenerator) {
  GameRandom::SetSeed(0);
  // One step from seed 0: the seed becomes 1013904223; the draw is its upper 24 bits / 2^24.
  const float first = static_cast<float>((1013904223u >> 8) & 0xFFFFFF) * 5.9604645e-8f;
  // The shift leaves 3960563, and dividing by 2^24 gives about 0.236.
  EXPECT_EQ(Eval(this, vm, "rnd()"), first);
  EXPECT_EQ(GameRandom::Seed(), 1013904223u);

  GameRandom::SetSeed(77);
  const float r1 = GameRandom::Next(), r2 = GameRandom::Next(), r3 = GameRandom::Next();
  // Rewinding replays the same three draws, so each script call below must take exactly one, in
  // this order.
  GameRandom::SetSeed(77);
  EXPECT_EQ(Eval(this, vm, "rnd(10)"), r1 * 10);
  EXPECT_EQ(Eval(this, vm, "rnd(2, 6)"), (6 - 2) * r2 + 2);
  EXPECT_EQ(Eval(this, vm, "rand(3, 7)"), std::trunc((7 - 3) * r3 + 3));
  const uint32_t before = GameRandom::Seed();
  // The width is zero, so the result is 5 for any draw; only the seed shows that one was taken.
  EXPECT_EQ(Eval(this, vm, "rnd(5, 5)"), 5.0f);
  EXPECT_NE(GameRandom::Seed(), before);  // still a draw

  // Fractions are cut toward zero, and 1e+20, too large for an int, becomes the lowest int.
  EXPECT_EQ(Output("seed(2.9); print(seed()); seed(-2.9); print(seed()); seed(1e+20); print(seed());"),
            "2.0\n-2.0\n-2147483648.0\n");
  for (int i = 0; i < 200; ++i) {
    // Truncation goes toward zero: a draw of 0.05 gives -4.5, hence -4.
    float r = Eval(this, vm, "rand(-5, 5)");
    EXPECT_GE(r, -5.0f);
    EXPECT_LE(r, 4.0f);
    EXPECT_EQ(r, std::trunc(r));
  }
}

TEST(Conversions, ValuesAsNumbersTextsAndFlags) {
  auto text = [](const char* s) { return VMValue::FromString(s); };
  EXPECT_EQ(VMValueToFloat(text("12abc").get()), 12.0f);
  EXPECT_EQ(VMValueToFloat(text(" 3.5e1").get()), 35.0f);
  EXPECT_EQ(VMValueToFloat(text("abc").get()), 0.0f);
  // Reading stops at the x, leaving 0; neither hexadecimal nor "inf" is accepted as a number.
  EXPECT_EQ(VMValueToFloat(text("0x10").get()), 0.0f);
  EXPECT_EQ(VMValueToFloat(text("inf").get()), 0.0f);
  EXPECT_EQ(VMValueToFloat(VMValue::NewNull().get()), 0.0f);
  EXPECT_EQ(VMValueToFloat(nullptr), 0.0f);
  EXPECT_EQ(VMValueToString(VMValue::FromNumber(2.5f).get()), "2.5");
  EXPECT_EQ(VMValueToString(VMValue::FromNumber(3).get()), "3.0");
  EXPECT_EQ(VMValueToString(VMValue::FromArray({}).get()), "");
  // A text is false whatever it holds, and a number must be above zero to be true.
  EXPECT_FALSE(VMValueToBool(text("1").get()));
  EXPECT_TRUE(VMValueToBool(VMValue::FromNumber(0.5f).get()));
  EXPECT_FALSE(VMValueToBool(VMValue::FromNumber(-1).get()));
  EXPECT_EQ(MakeBoolValue(true)->number, 1.0f);
  EXPECT_EQ(DirectoryOfPath("levels/a/b.mc"), "levels/a");
  EXPECT_EQ(DirectoryOfPath("a\\b\\c.mc"), "a\\b");
  // A forward slash takes precedence even when a backslash comes later; backslashes count only in
  // paths without one.
  EXPECT_EQ(DirectoryOfPath("a/b\\c"), "a");
  EXPECT_EQ(DirectoryOfPath("file.mc"), "");
}

TEST(Conversions, ArgumentCounts) {
  CapturedScriptOutput out;
  VMArgs none, three;
  for (int i = 0; i < 3; ++i) three.push_back(VMValue::New());
  VMArgs one;
  one.push_back(VMValue::New());
  EXPECT_NO_THROW(CheckArgumentCount("f", one, 1, 2));
  // A maximum of -1 means no upper limit.
  EXPECT_NO_THROW(CheckArgumentCount("f", three, 1, -1));
  try {
    CheckArgumentCount("f", none, 1, 2);
    // Reached only if nothing was thrown; the explicit try lets the fault's line and kind be
    // checked.
    ADD_FAILURE();
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.Line(), "f has too few parameters. Minimum is 1");
    EXPECT_EQ(fault.Kind(), ScriptFaultKind::ArgumentCount);
  }
  try {
    CheckArgumentCount("f", three, 1, 2);
    ADD_FAILURE();
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.Line(), "f has too many parameters. Maximum is 2");
  }
}

}  // namespace
