#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "script/MathLibrary.h"
#include "script/vm/VM.h"

// A fresh machine per test; scripts run with the libraries bound and their
// print output and fault line collected.
class ScriptTest : public ::testing::Test {
 protected:
  struct Outcome {
    std::string output;  // lines, each ending "\n"
    std::string fault;   // the fault line, empty after a clean run
  };

  // Tests run under a budget, so that a script that loops for ever fails.
  static ScriptRunLimits TestLimits() {
    ScriptRunLimits limits;
    limits.statementBudget = 10000000;
    return limits;
  }
  Outcome Run(const std::string& source, const ScriptRunLimits& limits = TestLimits()) {
    CapturedScriptOutput out;
    Ref<VMScope> scope = Compile(source);
    ScriptRunResult result = RunContained(*scope, limits);
    return {out.Joined(), result.ok ? std::string() : result.faultLine};
  }
  // The printed output of a script that must not fault.
  std::string Output(const std::string& source) {
    Outcome o = Run(source);
    EXPECT_EQ(o.fault, "") << source;
    return o.output;
  }
  // The message of the runtime error a script ends with.
  std::string RuntimeError(const std::string& source) {
    const std::string prefix = "DazuV D.Edition Runtime Error: ";
    Outcome o = Run(source);
    if (o.fault.rfind(prefix, 0) != 0) return "(no runtime error: " + o.fault + ")";
    return o.fault.substr(prefix.size());
  }
  Ref<VMScope> Compile(const std::string& source) {
    Ref<VMScope> scope = vm->Compile(source);
    RegisterStandardLibrary(*scope);
    return scope;
  }

  Ref<VM> vm = VM::New();
};
