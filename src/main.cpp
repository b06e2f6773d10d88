// The game binary: finds its data and user-data folders beside the
// executable, makes the application and hands it to the frame loop.
#include <filesystem>
#include <system_error>

#include "app/Dendrell.h"
#include "platform/Fatal.h"
#include "platform/Files.h"
#include "platform/FrameLoop.h"

namespace {

// The folder holding this executable, with a trailing "/".
std::string ExecutableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) Fatal("Cannot find the game's own folder: " + error.message());
  return exe.parent_path().string() + "/";
}

}  // namespace

int main() {
  const std::string dir = ExecutableDir();
  Files::SetDataRoot(dir + "data/");
  Dendrell app;
  app.userDataFolder = dir + "internal";
  return FrameLoop::Run(app);
}
