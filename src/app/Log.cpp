#include "app/Log.h"

#include <cstdio>

#include "app/PrintLogger.h"

namespace {
std::function<void(const std::string&)>& Mirror() {
  static std::function<void(const std::string&)> mirror;
  return mirror;
}
}  // namespace

void SetLogMirror(std::function<void(const std::string&)> mirror) { Mirror() = std::move(mirror); }

void Log(const std::string& message) {
  if (message.empty()) return;
  std::fputs("| ", stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (Mirror()) Mirror()(message);
  if (currentLogger) currentLogger->AppendLine(message);
}

bool ErrorIf(bool condition, const std::string& text) {
  if (condition) Log("ERROR: " + text);
  return condition;
}
