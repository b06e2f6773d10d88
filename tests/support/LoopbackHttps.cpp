/*
 * Builds short-lived certificates with the openssl command line, then runs a Python server script
 * that uses them. Start goes in order through the folder, the two CAs, the server certificate and
 * the child process, and ends by reading the port number from the child's standard output. Url
 * needs that port, so it is meaningful only after Start has returned true.
 */
#include "support/LoopbackHttps.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool RunShell(const std::string& command) {
  const bool ok = std::system(command.c_str()) == 0;
  // EXPECT_TRUE records the failure without leaving the function, so callers still have to check
  // the result.
  EXPECT_TRUE(ok) << command;
  return ok;
}

}  // namespace

bool LoopbackHttps::Start(const std::string& script, const std::vector<std::string>& extraArgs) {
  static int serial = 0;
  // Process id and serial keep the folders apart: the second start in process 4711 uses
  // dendrell_https_4711_2.
  dir_ = (fs::temp_directory_path() / ("dendrell_https_" + std::to_string(::getpid()) + "_" + std::to_string(++serial)))
             .string();
  fs::create_directories(dir_);
  const std::string& d = dir_;
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  for (const char* ca : {"ca", "other_ca"}) {
    if (!RunShell(
            "openssl req -x509" + key + " -keyout " + d + "/" + ca + ".key -out " + d + "/" + ca +
            ".crt -days 2 -subj /CN=dendrell-" + ca +
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null"))
      return false;
  }
  // The certificate names localhost alone, so a client that checks names finds no match when Url
  // is given the host 127.0.0.1.
  std::ofstream(d + "/server.ext") << "basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost\n"
                                   << "extendedKeyUsage=serverAuth\n";
  if (!RunShell("openssl req" + key + " -keyout " + d + "/server.key -out " + d +
                "/server.csr -subj /CN=localhost 2>/dev/null") ||
      !RunShell("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.crt -CAkey " + d +
                "/ca.key -CAcreateserial -out " + d + "/server.crt -days 2 -extfile " + d + "/server.ext 2>/dev/null"))
    return false;

  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "no pipe";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {
      "python3", SourceDir() + "/tests/support/" + script, "--cert", d + "/server.crt", "--key", d + "/server.key"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must not change from here until the
  // spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  FILE* reader = ::fdopen(out[0], "r");
  // The parent's write end is closed by now, so a child that exits without printing gives end of
  // file here instead of blocking the read.
  const bool started = spawned == 0 && reader != nullptr && std::fscanf(reader, "%d", &port_) == 1;
  if (reader != nullptr) std::fclose(reader);
  EXPECT_TRUE(started) << "the test server " << script << " did not start";
  return started;
}

void LoopbackHttps::Stop() {
  // Zero means there is no child; kill with pid 0 would signal the test's own process group.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  if (!dir_.empty()) fs::remove_all(dir_);
  dir_.clear();
}

std::string LoopbackHttps::Url(const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port_) + path;
}
