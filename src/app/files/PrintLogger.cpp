#include "app/files/PrintLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "platform/Fatal.h"
#include "platform/files/Files.h"

// File operations that platform/files/Files.h does not offer yet (existence,
// removal, folder creation) use std::filesystem here; appending a line uses
// the system's calls, whose failures carry a reason.
namespace fs = std::filesystem;

namespace {

struct LocalTimeSource {
  static constexpr SharedSlot kSlot = SharedSlot::kLocalTime;
  std::function<LocalDateTime()> now;
};

std::function<LocalDateTime()>& TimeSource() { return appState->Owned<LocalTimeSource>().now; }

LocalDateTime SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) || fs::is_symlink(path, ec);
}

// Copies folder + source to the first free name of base, base_2, base_3, ...
// (each + ".txt"). The copy is written atomically, and kept only when it
// holds every byte of the source. Returns the name used, or "" with the
// reason when the copy failed.
std::string CopyToFreeName(const std::string& folder, const std::string& source, const std::string& base,
                           std::string& reason) {
  auto bytes = Files::LoadBytes(folder + source);
  if (!bytes) {
    reason = "cannot read it";
    return "";
  }
  for (int n = 1; n < 1000; ++n) {
    std::string name = base + (n == 1 ? "" : "_" + std::to_string(n)) + ".txt";
    if (Exists(folder + name)) continue;
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!Files::SaveAtomic(folder + name, view, reason)) return "";
    std::error_code ec;
    if (fs::file_size(folder + name, ec) != bytes->size() || ec) {
      reason = "the copy is not whole";
      fs::remove(folder + name, ec);
      return "";
    }
    return name;
  }
  reason = "no free name";
  return "";
}

bool Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

// Whether the run log is already kept as a "log_" archive with the same
// bytes: a run killed after its graceful archive was copied, before the run
// log was deleted, ended well and left no crash behind.
bool AlreadyArchived(const std::string& folder, const std::string& runLog) {
  auto bytes = Files::LoadBytes(runLog);
  if (!bytes || bytes->empty()) return false;
  for (const std::string& name : Files::ListFolder(folder)) {
    if (name.rfind("log_", 0) != 0) continue;
    std::error_code ec;
    if (fs::file_size(folder + name, ec) != bytes->size() || ec) continue;
    if (Files::LoadBytes(folder + name) == bytes) return true;
  }
  return false;
}

// Whether the run log's last line is the graceful end's: that run was killed
// after it had saved everything, before its log was archived.
bool EndsGracefully(const std::string& runLog, const std::string& lineEnd) {
  const std::string tail = std::string(kGracefulEndLine);
  std::ifstream in(runLog, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Either line end: the run that left it may have used the other.
  for (const std::string& end : {lineEnd, std::string("\r\n"), std::string("\n")}) {
    const std::string want = "\n" + tail + end;
    const auto length = static_cast<std::streamoff>(want.size());
    std::string seen(want.size(), '\0');
    if (size >= length) {
      in.seekg(size - length);
      in.read(seen.data(), length);
    } else if (size == length - 1) {  // the only line
      seen[0] = '\n';
      in.seekg(0);
      in.read(seen.data() + 1, length - 1);
    } else {
      continue;
    }
    in.clear();
    if (seen == want) return true;
  }
  return false;
}

// Keeps the newest kKeptArchives of each kind of kept run log ("log_",
// "crashlog_"), by the time each was written; each may hold the cap's bytes.
void PruneArchives(const std::string& folder) {
  for (const char* prefix : {"log_", "crashlog_"}) {
    std::vector<std::pair<fs::file_time_type, std::string>> kept;
    for (const std::string& name : Files::ListFolder(folder)) {
      if (name.rfind(prefix, 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
      std::error_code ec;
      const fs::file_time_type written = fs::last_write_time(folder + name, ec);
      if (!ec && IsFile(folder + name)) kept.emplace_back(written, name);
    }
    if (kept.size() <= static_cast<size_t>(PrintLogger::kKeptArchives)) continue;
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a > b; });
    for (size_t i = PrintLogger::kKeptArchives; i < kept.size(); ++i) Remove(folder + kept[i].second);
  }
}

// The stamp of an archive's name: DateStamp with "_" for "-".
std::string ArchiveStamp() {
  std::string stamp = DateStamp();
  for (char& c : stamp) {
    if (c == '-') c = '_';
  }
  return stamp;
}

}  // namespace

void SetLocalTimeSource(std::function<LocalDateTime()> source) { TimeSource() = std::move(source); }

std::string DateStampOf(const LocalDateTime& t) {
  std::string minute = (t.minute < 10 ? "0" : "") + std::to_string(t.minute);
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + "_" +
         std::to_string(t.hour) + minute;
}

std::string DateStamp() { return DateStampOf(TimeSource() ? TimeSource()() : SystemLocalTime()); }

PrintLogger::~PrintLogger() {
  if (Shared().logger != this) return;
  Shared().logger = nullptr;
  SetFatalHook(nullptr);
}

std::unique_ptr<PrintLogger> PrintLogger::RotateCrashLog(bool useCrLf, const std::string& folder) {
  auto owned = std::make_unique<PrintLogger>();
  Shared().logger = owned.get();
  PrintLogger& logger = *owned;
  logger.folder = folder;
  logger.lineEnd = useCrLf ? "\r\n" : "\n";
  SetFatalHook([](const std::string& message) {
    // The quiet end has no message; after a graceful archive an empty line
    // would bring the run log back and pass for a crash at the next start.
    if (Shared().logger && !message.empty()) Shared().logger->AppendLine(message, true);
  });

  const std::string runLog = folder + logger.fileName;
  if (IsFile(runLog) && AlreadyArchived(folder, runLog)) Remove(runLog);
  std::string reason;
  if (IsFile(runLog) && EndsGracefully(runLog, logger.lineEnd)) {
    const std::string archived = CopyToFreeName(folder, logger.fileName, "log_" + ArchiveStamp(), reason);
    if (!archived.empty()) {
      Remove(runLog);
      Log("the last run ended well but was stopped before its log was archived; archived now as " + archived);
    }
  }
  if (IsFile(runLog)) {
    logger.keptName = CopyToFreeName(folder, logger.fileName, "crashlog_" + DateStamp(), reason);
    if (logger.keptName.empty()) {
      // Starting a fresh log would destroy the only copy of the crash log.
      logger.isOn = false;
      Log("ERROR: could not keep the run log left by the last run (" + reason + "); the run log is off for this run");
      return owned;
    }
    Remove(runLog);
  }
  PruneArchives(folder);

  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream fresh(runLog, std::ios::binary | std::ios::trunc);
  if (fresh) {
    logger.isReady = true;
  } else {
    const std::string reason = ec ? ec.message() : std::strerror(errno);
    logger.isOn = false;
    Log("ERROR: could not make the run log '" + runLog + "' (" + reason + "); the run log is off for this run");
  }
  return owned;
}

void PrintLogger::ArchiveLog() {
  if (!Shared().logger || !Shared().logger->isOn) return;
  PrintLogger& logger = *Shared().logger;
  const std::string name = "log_" + ArchiveStamp();
  std::string reason;
  if (!CopyToFreeName(logger.folder, logger.fileName, name, reason).empty()) {
    Remove(logger.folder + logger.fileName);
  } else {
    Log("ERROR: could not archive the run log as " + name + ".txt (" + reason + "); it stays as " + logger.fileName);
  }
}

void PrintLogger::AppendLine(const std::string& message, bool pastCap) {
  // The graceful end's line is written past the cap too: the next start
  // reads it to tell a run killed while it archived from a crash.
  if (message == kGracefulEndLine) pastCap = true;
  if (!isOn || !isReady || (full_ && !pastCap)) return;
  std::string bytes;
  if (linesLost_ > 0) {
    bytes = "ERROR: " + std::to_string(linesLost_) + " line(s) before this one could not be written to the run log" +
            lineEnd;
  }
  bytes += message + lineEnd;
  if (!pastCap && written_ + static_cast<int64_t>(bytes.size()) > capBytes) {
    full_ = true;
    bytes = "ERROR: the run log reached its cap of " + std::to_string(capBytes) +
            " bytes; later lines are on the console only" + lineEnd;
  }
  std::string reason;
  if (Write(bytes, reason)) {
    written_ += static_cast<int64_t>(bytes.size());
    linesLost_ = 0;
    return;
  }
  // The log cannot take the line, nor one that says why: standard error
  // gets it, once for each run of lost lines.
  if (linesLost_++ == 0) {
    std::fprintf(stderr, "ERROR: could not write to the run log '%s' (%s); lines are missing from it\n",
                 (folder + fileName).c_str(), reason.c_str());
    std::fflush(stderr);
  }
}

bool PrintLogger::Write(const std::string& bytes, std::string& reason) {
  const std::string path = folder + fileName;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = std::string("cannot write: ") + (n < 0 ? std::strerror(errno) : "nothing written");
      // No half line stays behind.
      if (done > 0 && (!sized || ::ftruncate(fd, before.st_size) != 0)) reason += "; a part of the line stays";
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    reason = std::string("cannot close: ") + std::strerror(errno);
    return false;
  }
  return true;
}
