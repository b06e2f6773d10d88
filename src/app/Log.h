#pragma once
#include <functional>
#include <string>
#include <type_traits>

// The game print: "| " + message on standard output (flushed at once) and,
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

// While one lives, fault lines (those beginning "ERROR", "FAILED" or
// "UNKNOWN") past the first `shown` are counted instead of printed, and its
// end says how many in one line: "N more faults of `what` were not shown",
// or "N " followed by `countTail` when one is given. A reader of an outside
// file holds one, so a file of thousands of bad records is said in a few
// lines. One made while another lives leaves the counting to the outer one.
class LogFaultLimit {
 public:
  LogFaultLimit(int shown, std::string what, std::string countTail = "");
  ~LogFaultLimit();
  LogFaultLimit(const LogFaultLimit&) = delete;
  LogFaultLimit& operator=(const LogFaultLimit&) = delete;

 private:
  bool outer_ = false;
  std::string what_;
  std::string countTail_;
};

// An observer that receives every non-empty message after it is printed
// (tests capture the game print through it); an empty function removes it.
void SetLogMirror(std::function<void(const std::string&)> mirror);
