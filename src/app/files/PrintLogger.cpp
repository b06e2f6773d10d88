#include "app/files/PrintLogger.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "platform/Fatal.h"
#include "platform/files/Files.h"

// File operations that platform/files/Files.h does not offer yet (existence,
// removal, folder creation, appending) use std::filesystem and std::ofstream
// here.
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
// (each + ".txt"). The copy is written atomically. Returns the name used, or
// "" when the copy failed.
std::string CopyToFreeName(const std::string& folder, const std::string& source, const std::string& base) {
  auto bytes = Files::LoadBytes(folder + source);
  if (!bytes) return "";
  for (int n = 1; n < 1000; ++n) {
    std::string name = base + (n == 1 ? "" : "_" + std::to_string(n)) + ".txt";
    if (Exists(folder + name)) continue;
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return Files::SaveAtomic(folder + name, view) ? name : "";
  }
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
    if (Shared().logger && !message.empty()) Shared().logger->AppendLine(message);
  });

  const std::string runLog = folder + logger.fileName;
  if (IsFile(runLog) && AlreadyArchived(folder, runLog)) Remove(runLog);
  if (IsFile(runLog)) {
    logger.keptName = CopyToFreeName(folder, logger.fileName, "crashlog_" + DateStamp());
    if (logger.keptName.empty()) {
      // Starting a fresh log would destroy the only copy of the crash log.
      logger.isOn = false;
      Log("ERROR: could not keep the run log left by the last run; the run log is off for this run");
      return owned;
    }
    Remove(runLog);
  }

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
  std::string stamp = DateStamp();
  for (char& c : stamp) {
    if (c == '-') c = '_';
  }
  if (!CopyToFreeName(logger.folder, logger.fileName, "log_" + stamp).empty()) {
    Remove(logger.folder + logger.fileName);
  }
}

void PrintLogger::AppendLine(const std::string& message) {
  if (!isOn || !isReady) return;
  std::ofstream stream(folder + fileName, std::ios::binary | std::ios::app);
  if (!stream) return;
  stream.write(message.data(), static_cast<std::streamsize>(message.size()));
  stream.write(lineEnd.data(), static_cast<std::streamsize>(lineEnd.size()));
}
