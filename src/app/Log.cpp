#include "app/Log.h"

#include <cstdio>
#include <cstdlib>

#include "app/AppState.h"
#include "app/DriverLines.h"
#include "app/files/PrintLogger.h"
#include "app/SharedObjects.h"
#include "platform/ConsolePrint.h"

namespace {
struct LogMirror {
  static constexpr SharedSlot kSlot = SharedSlot::kLogMirror;
  std::function<void(const std::string&)> copy;
  int* faultsLeft = nullptr;  // the lines a LogFaultLimit still lets through; none while none lives
  int scopedLeft = 0;         // those of a limit without a budget
  long faultsHidden = 0;      // hidden since the limit began
  int driverLines = -1;       // -1 until the environment is read
  int64_t printed = 0;        // lines printed in this run
  int64_t printedBytes = 0;   // and their bytes
};

LogMirror& State() { return appState->Owned<LogMirror>(); }

bool IsFaultLine(const std::string& message) {
  return message.rfind("ERROR", 0) == 0 || message.rfind("FAILED", 0) == 0 || message.rfind("UNKNOWN", 0) == 0;
}

// A name from outside as one short line: control bytes as "?", cut on a
// character's start.
std::string ShownName(const std::string& name) {
  constexpr size_t kLongest = 80;
  size_t end = name.size();
  if (end > kLongest) {
    end = kLongest;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  }
  std::string shown = name.substr(0, end);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}

void Print(const std::string& text, bool fault) {
  if (text.empty()) return;
  LogMirror& state = State();
  if (state.faultsLeft != nullptr && (fault || IsFaultLine(text))) {
    if (*state.faultsLeft <= 0) {
      ++state.faultsHidden;
      return;
    }
    --*state.faultsLeft;
  }
  // A cap on a stretch of work's lines (a creature's load) holds back the
  // rest, said once in their place.
  std::string notice;
  const bool admitted = ConsoleLineGate::Admit(&notice);
  if (!admitted && notice.empty()) return;
  // Names, file names and script text from outside are in many messages:
  // each stays one line and drives no terminal.
  const std::string message = admitted ? PrintableLine(text) : notice;
  ConsoleWriteLine("| ", message);
  ++state.printed;
  state.printedBytes += static_cast<int64_t>(message.size());
  if (state.copy) state.copy(message);
  if (Shared().logger) Shared().logger->AppendLine(message);
}
}  // namespace

LogFaultLimit::LogFaultLimit(int shown, std::string what, std::string countTail)
    : what_(std::move(what)), countTail_(std::move(countTail)) {
  LogMirror& state = State();
  if (state.faultsLeft != nullptr) return;
  outer_ = true;
  state.scopedLeft = shown;
  state.faultsLeft = &state.scopedLeft;
  state.faultsHidden = 0;
}

LogFaultLimit::LogFaultLimit(LogFaultBudget& budget, const std::string& name) : budget_(&budget), name_(&name) {
  LogMirror& state = State();
  if (state.faultsLeft != nullptr) return;
  outer_ = true;
  state.faultsLeft = &budget.left;
  state.faultsHidden = 0;
}

LogFaultLimit::~LogFaultLimit() {
  if (!outer_) return;
  LogMirror& state = State();
  state.faultsLeft = nullptr;
  if (state.faultsHidden == 0) return;
  if (budget_ != nullptr) {
    if (budget_->spent) return;
    budget_->spent = true;
    Log("ERROR: " + std::string(budget_->kind) + " '" + ShownName(*name_) +
        "' made more faults than are shown; the rest are not shown");
    return;
  }
  const std::string count = std::to_string(state.faultsHidden);
  Log("ERROR: " + count + (countTail_.empty() ? " more faults of " + what_ + " were not shown" : " " + countTail_));
}

bool DriverLinesOn() {
  int& on = State().driverLines;
  if (on < 0) {
    const char* asked = std::getenv("DENDRELL_DRIVER_LINES");
    on = asked != nullptr && std::string(asked) == "1" ? 1 : 0;
  }
  return on == 1;
}

void SetDriverLines(bool on) { State().driverLines = on ? 1 : 0; }

int64_t LogLinesPrinted() { return State().printed; }

int64_t LogBytesPrinted() { return State().printedBytes; }

void SetLogMirror(std::function<void(const std::string&)> mirror) { State().copy = std::move(mirror); }

void Log(const std::string& message) { Print(message, false); }

void LogFault(const std::string& message) { Print(message, true); }

bool ErrorIf(bool condition, const std::string& text) {
  if (condition) Log("ERROR: " + text);
  return condition;
}
