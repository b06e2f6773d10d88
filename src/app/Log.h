#pragma once
#include <functional>
#include <string>
#include <type_traits>

// The game print: "| " + message on standard output (flushed at once, up to
// the console's cap, ConsoleWriteLine) and,
// while the run logger exists and is on, the message alone as one line of the
// run log. An empty message prints nothing at all.
void Log(const std::string& message);

// Reporting in one step: prints "ERROR: " + text when the condition holds,
// and hands the condition back so the caller can skip its work.
bool ErrorIf(bool condition, const std::string& text);
// The same for checks on every call: a literal, or a function that makes the
// text, costs nothing while the check passes.
inline bool ErrorIf(bool condition, const char* text) {
  if (condition) ErrorIf(true, std::string(text));
  return condition;
}
template <typename MakeText>
requires std::is_invocable_r_v<std::string, MakeText>
bool ErrorIf(bool condition, MakeText&& text) {
  if (condition) ErrorIf(true, std::string(text()));
  return condition;
}

// A fault line whatever its first word: a LogFaultLimit counts it as it
// counts those that begin with one (lines whose words are fixed elsewhere,
// which a stranger's creature can have printed without end).
void LogFault(const std::string& message);

// The fault lines a span longer than one limit may show (a creature's life):
// the limits made on it share `left`, and the first of them that hides a
// line says so at its end, once for the whole span.
struct LogFaultBudget {
  const char* kind;    // what makes the faults, as the line names it
  int left;            // fault lines still shown
  bool spent = false;  // a line was hidden, and that was said
};

// While one lives, fault lines (those beginning "ERROR", "FAILED" or
// "UNKNOWN", and those of LogFault) past the first `shown` are counted
// instead of printed, and its end says how many in one line: "N more faults
// of `what` were not shown", or "N " followed by `countTail` when one is
// given. A reader of an outside file holds one, so a file of thousands of bad
// records is said in a few lines. One made while another lives leaves the
// counting to the outer one.
class LogFaultLimit {
 public:
  LogFaultLimit(int shown, std::string what, std::string countTail = "");
  // Draws on the budget; past its lines the first limit that hides one says
  // at its end "ERROR: <kind> '<name>' made more faults than are shown; the
  // rest are not shown". The name is read only then.
  LogFaultLimit(LogFaultBudget& budget, const std::string& name);
  ~LogFaultLimit();
  LogFaultLimit(const LogFaultLimit&) = delete;
  LogFaultLimit& operator=(const LogFaultLimit&) = delete;

 private:
  bool outer_ = false;
  std::string what_;
  std::string countTail_;
  LogFaultBudget* budget_ = nullptr;
  const std::string* name_ = nullptr;
};

// An observer that receives every non-empty message after it is printed
// (tests capture the game print through it); an empty function removes it.
void SetLogMirror(std::function<void(const std::string&)> mirror);
