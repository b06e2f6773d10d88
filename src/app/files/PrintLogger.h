#pragma once
#include <functional>
#include <memory>
#include <string>

// A local date and time, as the run log names its files by it.
struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

// The stamp of log file names: year-month-day_hourminute, no leading zeros
// except a two-digit minute ("2020-5-7_905").
std::string DateStampOf(const LocalDateTime& time);

// DateStampOf the current local time.
std::string DateStamp();

// Where the current local time comes from; tests set a fixed one. An empty
// function goes back to the system's local time.
void SetLocalTimeSource(std::function<LocalDateTime()> source);

// The run log: "crashlog.txt" in the logs folder, one line per game-print
// message. A graceful end archives it as "log_" + stamp; one found at start-up
// was left by a run that did not end gracefully and is kept as
// "crashlog_" + stamp (unless an archive already holds the same bytes: that
// run was killed while it archived). A kept copy never replaces an earlier
// one: a later copy in the same minute gets "_2", "_3", ... before ".txt".
class PrintLogger {
 public:
  bool isOn = true;                       // lines reach the file only while on
  bool isReady = false;                   // the run log was created and may be appended to
  std::string folder;                     // folder of the run log, ending in "/"
  std::string fileName = "crashlog.txt";  // the run log inside folder
  std::string lineEnd;                    // CR LF or LF, appended to every line
  std::string keptName;                   // copy of a left-over run log made at start; "" if none

  PrintLogger() = default;
  // Stops being Shared().logger and takes the fatal path's hook back.
  ~PrintLogger();
  PrintLogger(const PrintLogger&) = delete;
  PrintLogger& operator=(const PrintLogger&) = delete;

  // Makes a logger (owned by the caller) and makes it current, keeps a
  // left-over run log aside, starts an empty one, and has the fatal path
  // write its message into it. When the left-over log cannot be copied it
  // stays untouched and the file log is off for this run, so the next start
  // tries again. A run log that cannot be made turns it off with an ERROR
  // line giving the reason.
  [[nodiscard]] static std::unique_ptr<PrintLogger> RotateCrashLog(bool useCrLf, const std::string& folder);

  // At a graceful end: copies the run log to "log_" + stamp (with "_" for
  // "-") and deletes it once the copy is on disc. Nothing while off.
  static void ArchiveLog();

  // Appends message + lineEnd to the run log (opened and closed per line,
  // so every line before an abnormal end is on disc). Nothing while off.
  void AppendLine(const std::string& message);
};
