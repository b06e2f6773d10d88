#pragma once
// For targets whose every input reaches thousands of coverage features:
// entropic scheduling weighs each feature of each input, and that
// bookkeeping took about half of their time. Included once, in the target's
// own file, it turns entropic scheduling off unless the command line names
// it.
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  for (const char* arg : args) {
    if (std::strncmp(arg, "-entropic=", 10) == 0) return 0;
  }
  static char entropicOff[] = "-entropic=0";
  args.push_back(entropicOff);
  const int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argc = count;
  *argv = args.data();
  return 0;
}
