#include "script/ScriptFault.h"

#include "app/Log.h"
#include "platform/ConsolePrint.h"

namespace {
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void ScriptPrint(const std::string& line) {
  if (Sink()) Sink()(line);
  else ConsolePrint(line);
}

void SetScriptPrintSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void RaiseScriptFault(ScriptFaultKind kind, const std::string& line) {
  ScriptPrint(line);
  Log(line);
  throw ScriptFault(kind, line);
}

void ScriptRuntimeError(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Runtime, "DazuV D.Edition Runtime Error: " + message);
}
