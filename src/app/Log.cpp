#include "app/Log.h"

#include <cstdio>

#include "app/AppState.h"
#include "app/files/PrintLogger.h"
#include "app/SharedObjects.h"

namespace {
struct LogMirror {
  static constexpr SharedSlot kSlot = SharedSlot::kLogMirror;
  std::function<void(const std::string&)> copy;
};

std::function<void(const std::string&)>& Mirror() { return appState->Owned<LogMirror>().copy; }
}  // namespace

void SetLogMirror(std::function<void(const std::string&)> mirror) { Mirror() = std::move(mirror); }

void Log(const std::string& message) {
  if (message.empty()) return;
  std::fputs("| ", stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (Mirror()) Mirror()(message);
  if (Shared().logger) Shared().logger->AppendLine(message);
}

bool ErrorIf(bool condition, const std::string& text) {
  if (condition) Log("ERROR: " + text);
  return condition;
}
