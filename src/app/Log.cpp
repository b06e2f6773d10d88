#include "app/Log.h"

#include <cstdio>

namespace {
std::function<void(const std::string&)>& Mirror() {
  static std::function<void(const std::string&)> mirror;
  return mirror;
}
}  // namespace

void SetLogMirror(std::function<void(const std::string&)> mirror) { Mirror() = std::move(mirror); }

void Log(const std::string& message) {
  std::fputs("| ", stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (Mirror()) Mirror()(message);
}
