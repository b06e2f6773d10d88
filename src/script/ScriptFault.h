#pragma once
#include <exception>
#include <functional>
#include <string>

// What kind of fault ended a script run.
enum class ScriptFaultKind {
  Scan,           // the scanner met text it cannot read
  Runtime,        // ScriptRuntimeError
  ArgumentCount,  // CheckArgumentCount refused a call
  Limit,          // a statement budget, depth or size cap was passed
};

// The one exception of the game: it aborts a script run and is caught by
// whoever started the run. In a contained run its line has already been
// printed and logged when it is thrown; a trusted run leaves that to the
// fatal path it ends in.
class ScriptFault : public std::exception {
 public:
  ScriptFault(ScriptFaultKind kind, std::string line) : kind_(kind), line_(std::move(line)) {}
  ScriptFaultKind Kind() const { return kind_; }
  // The printed fault line, e.g. "DazuV D.Edition Runtime Error: Division by 0 error".
  const std::string& Line() const { return line_; }
  const char* what() const noexcept override { return line_.c_str(); }

 private:
  ScriptFaultKind kind_;
  std::string line_;
};

// The language's own output (print, syntax errors, malformed-number reports,
// fault lines): one plain line on standard output unless a sink is set.
void ScriptPrint(const std::string& line);
// Replaces the output (tests, tools, fuzzing); an empty function restores it.
void SetScriptPrintSink(std::function<void(const std::string&)> sink);

// While one lives, ScriptPrint writes the first `shown` lines, then one
// saying that more are not, and drops the rest: a stranger's text may hold
// thousands of faults. Below 0 it writes none.
class ScopedScriptPrintCap {
 public:
  explicit ScopedScriptPrintCap(int shown);
  ~ScopedScriptPrintCap();
  ScopedScriptPrintCap(const ScopedScriptPrintCap&) = delete;
  ScopedScriptPrintCap& operator=(const ScopedScriptPrintCap&) = delete;
  // The lines written under it so far, counting the one that says more are
  // not shown.
  int Written() const;

 private:
  int saved_;
  int allowed_;
};

// The run-log copy of fault lines: the game installs its game print here,
// a tool its standard error. None by default; an empty function removes it.
void SetScriptLogSink(std::function<void(const std::string&)> sink);
bool HasScriptLogSink();

// Prints the line through ScriptPrint and the log sink (unless a trusted run
// is innermost, or the run in force leaves reporting to its caller), then
// throws.
[[noreturn]] void RaiseScriptFault(ScriptFaultKind kind, const std::string& line);
// Prints a fault line through ScriptPrint and the log sink, as a raised
// fault is printed.
void ReportScriptFault(const std::string& line);

// The interpreter's one failure path: "DazuV D.Edition Runtime Error: " + message.
[[noreturn]] void ScriptRuntimeError(const std::string& message);
