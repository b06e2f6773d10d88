/*
 * Asks a desktop chooser program for a folder and returns the path it prints. RequestDirectory
 * makes the start folder absolute, then hands the commands from ChooserCommands to Run one by one;
 * Run spawns the program, gathers its output through a pipe and blocks until it exits. The first
 * command that runs settles the request whatever its exit code, and Report is called only when
 * none did. The log sink and the after hook live in the current PlatformState, and the hook runs
 * last, after any report.
 */
#include "platform/files/FolderPicker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"

extern char** environ;

namespace FolderPicker {
namespace {

void Report(const std::string& text) {
  if (const auto& sink = PlatformState::Current().folderPickerLogSink) {
    sink(text);
  } else {
    ConsolePrint(text);
  }
}

// Runs the program with exactly these arguments and reads its standard
// output; none when it could not be started.
std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // Once the write end is copied onto standard output, the child needs neither original
  // descriptor.
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end before reading: while any copy stays open, read never
  // reports end of file and the loop below would hang.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit code and becomes -1, so it counts as run but yields no
  // folder.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 127: the program was found but could not be run (a broken install).
  if (code == 127) return std::nullopt;
  return std::make_pair(code, out);
}

}  // namespace

void SetLogSink(std::function<void(const std::string&)> sink) {
  PlatformState::Current().folderPickerLogSink = std::move(sink);
}

void SetAfterHook(std::function<void()> hook) { PlatformState::Current().folderPickerAfterHook = std::move(hook); }
bool HasLogSink() { return static_cast<bool>(PlatformState::Current().folderPickerLogSink); }
bool HasAfterHook() { return static_cast<bool>(PlatformState::Current().folderPickerAfterHook); }

std::vector<std::vector<std::string>> ChooserCommands(const std::string& title, const std::string& absoluteStart) {
  // zenity preselects a folder given with a trailing separator.
  std::string start = absoluteStart;
  if (start.empty() || start.back() != '/') start += '/';
  return {
      {"zenity", "--file-selection", "--directory", "--title=" + title, "--filename=" + start},
      {"kdialog", "--title", title, "--getexistingdirectory", absoluteStart},
  };
}

std::string RequestDirectory(const std::string& title, const std::string& startFolder) {
  std::error_code error;
  std::filesystem::path start = std::filesystem::absolute(startFolder.empty() ? "." : startFolder, error);
  if (error) start = std::filesystem::current_path(error);
  const std::string absoluteStart = start.lexically_normal().generic_string();

  std::string result;
  bool ran = false;
  for (const std::vector<std::string>& command : ChooserCommands(title, absoluteStart)) {
    std::optional<std::pair<int, std::string>> outcome = Run(command);
    if (!outcome) continue;
    ran = true;
    // A nonzero exit, such as a cancelled dialog, leaves the result empty and still ends the loop,
    // so the player isn't shown a second chooser.
    if (outcome->first == 0) {
      result = outcome->second;
      while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    }
    break;
  }
  if (!ran) Report("ERROR: no folder chooser could run (install zenity or kdialog)");
  if (const auto& hook = PlatformState::Current().folderPickerAfterHook) hook();
  return result;
}

}  // namespace FolderPicker
