#include "platform/ConsolePrint.h"

#include <cstdio>

void ConsolePrint(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
