#include "script/ScriptFault.h"

#include "platform/ConsolePrint.h"
#include "script/ScriptLimits.h"

namespace {
using LineSink = std::function<void(const std::string&)>;
LineSink& PrintSink() {
  static LineSink sink;
  return sink;
}
LineSink& LogSink() {
  static LineSink sink;
  return sink;
}
}  // namespace

void ScriptPrint(const std::string& line) {
  if (PrintSink()) PrintSink()(line);
  else ConsolePrint(line);
}

void SetScriptPrintSink(std::function<void(const std::string&)> sink) { PrintSink() = std::move(sink); }

void SetScriptLogSink(std::function<void(const std::string&)> sink) { LogSink() = std::move(sink); }

void RaiseScriptFault(ScriptFaultKind kind, const std::string& line) {
  // Inside a trusted run the fatal path that ends it prints and logs the line.
  if (!ScriptLimits::TrustedRun()) {
    ScriptPrint(line);
    if (LogSink()) LogSink()(line);
  }
  throw ScriptFault(kind, line);
}

void ScriptRuntimeError(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Runtime, "DazuV D.Edition Runtime Error: " + message);
}
