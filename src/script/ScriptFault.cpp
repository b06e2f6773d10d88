/*
 * Carries the script language's printed lines and fault lines to their outputs, and throws the
 * faults. Lines go through ScriptPrint, which applies the line cap and picks the sink or the
 * console; fault lines also go to the log sink. The sinks and the cap are shared through vmMemory.
 */
#include "script/ScriptFault.h"

#include "platform/ConsolePrint.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMMemory.h"

struct VMOutputSinks {
  std::function<void(const std::string&)> print;
  std::function<void(const std::string&)> log;
  int linesLeft = -1;  // under a ScopedScriptPrintCap: lines it still writes, the last saying so; -1 none
};

namespace {
VMOutputSinks& Sinks() {
  VMOutputSinks*& sinks = vmMemory.kept.output;
  if (!sinks) sinks = new VMOutputSinks();
  return *sinks;
}
}  // namespace

void ScriptPrint(const std::string& line) {
  VMOutputSinks& sinks = Sinks();
  std::string shown = line;
  if (sinks.linesLeft == 0) return;
  // With a cap of 2, linesLeft starts at 3: two lines are written, the third is replaced by the
  // notice, and later ones are dropped.
  if (sinks.linesLeft > 0 && --sinks.linesLeft == 0) shown = "DazuV: more lines of this text are not shown";
  if (sinks.print)
    sinks.print(shown);
  else
    ConsolePrint(shown);
}

// The extra one is for the notice, so a cap of 0 still writes that.
ScopedScriptPrintCap::ScopedScriptPrintCap(int shown) : saved_(Sinks().linesLeft), allowed_(shown < 0 ? 0 : shown + 1) {
  Sinks().linesLeft = allowed_;
}

int ScopedScriptPrintCap::Written() const { return allowed_ - Sinks().linesLeft; }

ScopedScriptPrintCap::~ScopedScriptPrintCap() { Sinks().linesLeft = saved_; }

void SetScriptPrintSink(std::function<void(const std::string&)> sink) { Sinks().print = std::move(sink); }

void SetScriptLogSink(std::function<void(const std::string&)> sink) { Sinks().log = std::move(sink); }
bool HasScriptLogSink() { return static_cast<bool>(Sinks().log); }

void ReportScriptFault(const std::string& line) {
  ScriptPrint(line);
  // The log gets the full line even when the cap kept it from being printed.
  if (const VMOutputSinks& sinks = Sinks(); sinks.log) sinks.log(line);
}

void RaiseScriptFault(ScriptFaultKind kind, const std::string& line) {
  // Inside a trusted run the fatal path that ends it prints and logs the line.
  if (!ScriptLimits::TrustedRun() && ScriptLimits::Current().reportFaults) ReportScriptFault(line);
  throw ScriptFault(kind, line);
}

void ScriptRuntimeError(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Runtime, "DazuV D.Edition Runtime Error: " + message);
}
