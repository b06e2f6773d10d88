// The interpreter on fuzzed scripts: every run is contained under a
// statement budget and small size caps; a fault may end it, nothing may
// crash or leak (the cycles a script makes are collected after each run).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "script/MathLibrary.h"
#include "script/vm/VM.h"
#include "script/memory/VMString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print of fault lines
    return true;
  }();
  (void)quiet;
  ScriptRunLimits limits;
  limits.statementBudget = 20000;
  limits.maxCallDepth = 200;
  limits.maxTextLength = 1 << 16;
  limits.maxArrayLength = 1 << 12;
  limits.protectRootNames = true;
  {
    Ref<VM> vm = VM::New();
    std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    RunContained(limits, [&] {
      Ref<VMScope> scope = vm->Compile(std::move(text));
      RegisterStandardLibrary(*scope);
      scope->Run();
      return scope->Run();  // a second run resumes whatever yielded
    });
  }
  VMHeap::Collect();
  return 0;
}
