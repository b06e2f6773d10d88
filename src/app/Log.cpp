#include "app/Log.h"

#include <cstdio>

#include "app/AppState.h"
#include "app/files/PrintLogger.h"
#include "app/SharedObjects.h"

namespace {
struct LogMirror {
  static constexpr SharedSlot kSlot = SharedSlot::kLogMirror;
  std::function<void(const std::string&)> copy;
  bool limited = false;  // a LogFaultLimit lives
  int faultsLeft = 0;    // fault lines it still lets through
  long faultsHidden = 0;
};

LogMirror& State() { return appState->Owned<LogMirror>(); }

bool IsFaultLine(const std::string& message) {
  return message.rfind("ERROR", 0) == 0 || message.rfind("FAILED", 0) == 0 || message.rfind("UNKNOWN", 0) == 0;
}
}  // namespace

LogFaultLimit::LogFaultLimit(int shown, std::string what, std::string countTail)
    : what_(std::move(what)), countTail_(std::move(countTail)) {
  LogMirror& state = State();
  if (state.limited) return;
  outer_ = true;
  state.limited = true;
  state.faultsLeft = shown;
  state.faultsHidden = 0;
}

LogFaultLimit::~LogFaultLimit() {
  if (!outer_) return;
  LogMirror& state = State();
  state.limited = false;
  if (state.faultsHidden == 0) return;
  const std::string count = std::to_string(state.faultsHidden);
  Log("ERROR: " + count + (countTail_.empty() ? " more faults of " + what_ + " were not shown" : " " + countTail_));
}

void SetLogMirror(std::function<void(const std::string&)> mirror) { State().copy = std::move(mirror); }

void Log(const std::string& message) {
  if (message.empty()) return;
  LogMirror& state = State();
  if (state.limited && IsFaultLine(message)) {
    if (state.faultsLeft <= 0) {
      ++state.faultsHidden;
      return;
    }
    --state.faultsLeft;
  }
  std::fputs("| ", stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (state.copy) state.copy(message);
  if (Shared().logger) Shared().logger->AppendLine(message);
}

bool ErrorIf(bool condition, const std::string& text) {
  if (condition) Log("ERROR: " + text);
  return condition;
}
