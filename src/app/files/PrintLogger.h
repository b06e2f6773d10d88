#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Game-print lines printed so far in this run, and their bytes (a caller
// that pays for the lines it makes counts them).
int64_t LogLinesPrinted();
int64_t LogBytesPrinted();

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

// The line a graceful end prints after everything is saved, just before the
// run log is archived: a left-over run log that ends with it was left by a
// run killed while it archived, which ended well.
inline constexpr const char* kGracefulEndLine = "~~~~~ ending with grace ~~~~~";

// The run log: "crashlog.txt" in the logs folder, one line per game-print
// message. A graceful end archives it as "log_" + stamp; one found at start-up
// was left by a run that did not end gracefully and is kept as
// "crashlog_" + stamp (unless it ends with kGracefulEndLine, or an archive
// already holds the same bytes: that run was killed while it archived, and
// it is archived now). A kept copy never replaces an earlier one: a later
// copy in the same minute gets "_2", "_3", ... before ".txt". Only the
// newest kKeptArchives of each kind are kept.
class PrintLogger {
 public:
  // The most a run log grows to: a runaway that prints without end stops
  // at this with one line that says so; the console takes lines on to its
  // own, larger cap.
  static constexpr int64_t kCapBytes = int64_t{32} << 20;
  // Archives and crash logs kept of each kind: at each start the older ones
  // go, as each may be as large as the cap.
  static constexpr int kKeptArchives = 10;

  bool isOn = true;                       // lines reach the file only while on
  bool isReady = false;                   // the run log was created and may be appended to
  std::string folder;                     // folder of the run log, ending in "/"
  std::string fileName = "crashlog.txt";  // the run log inside folder
  std::string lineEnd;                    // CR LF or LF, appended to every line
  std::string keptName;                   // copy of a left-over run log made at start; "" if none
  int64_t capBytes = kCapBytes;           // tests set a smaller cap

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
  // "-") and deletes it once the whole copy is on disc; a copy that fails
  // is said with its reason and the run log stays. Nothing while off.
  static void ArchiveLog();

  // Appends message + lineEnd to the run log (opened and closed per line,
  // so every line before an abnormal end is on disc). Nothing while off,
  // nor past the cap unless pastCap (the fatal path's message). A line that
  // cannot be written is left out whole; the first of a run of such lines
  // is said on standard error with the reason, and the next line written
  // says how many are missing.
  void AppendLine(const std::string& message, bool pastCap = false);

 private:
  // Appends the bytes whole or not at all; false with the reason.
  bool Write(const std::string& bytes, std::string& reason);

  int64_t written_ = 0;    // bytes this run put in the run log
  bool full_ = false;      // the cap was reached, and that was said
  int64_t linesLost_ = 0;  // lines not written since the last one that was
};
