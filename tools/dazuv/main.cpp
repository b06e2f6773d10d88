// dazuv [--budget N] [--runs N] FILE
//
// Compiles FILE and runs it in a fresh root scope with the mathematics and
// random-number libraries bound. Standard output carries what the script
// prints and the fault line; the run-log copy of a fault ("| " and the line)
// goes to standard error. Exit code 0 after a clean run, 1 after a script fault,
// 2 for a usage or file error. --budget runs under a statement budget;
// --runs runs the script's scope N times, as a binding does once per frame,
// so that yields resume.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "script/MathLibrary.h"
#include "script/vm/VM.h"

namespace {
int Usage() {
  std::fputs("usage: dazuv [--budget N] [--runs N] FILE\n", stderr);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  ScriptRunLimits limits;
  limits.buildBudget = -1;  // the tool runs what it is given, like the interpreter it compares with
  int runs = 1;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--budget" || arg == "--runs") && i + 1 < argc) {
      char* end = nullptr;
      long long n = std::strtoll(argv[++i], &end, 10);
      if (!end || *end || n < 0) return Usage();
      if (arg == "--budget")
        limits.statementBudget = n;
      else
        runs = static_cast<int>(n);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dazuv: cannot read %s\n", file.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();

  SetScriptLogSink([](const std::string& line) { std::fprintf(stderr, "| %s\n", line.c_str()); });
  Ref<VM> vm = VM::New();
  ScriptRunResult result = RunContained(limits, [&] {
    Ref<VMScope> scope = vm->Compile(text.str());
    RegisterStandardLibrary(*scope);
    Ref<VMValue> value;
    for (int i = 0; i < runs; ++i) value = scope->Run();
    return value;
  });
  std::fflush(stdout);
  return result.ok ? 0 : 1;
}
