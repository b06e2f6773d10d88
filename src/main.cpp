// The game binary. Until the application class arrives, a small stand-in
// opens the window through the frame loop and clears it every frame.
#include <epoxy/gl.h>

#include <filesystem>
#include <system_error>

#include "platform/ConsolePrint.h"
#include "platform/Device.h"
#include "platform/Fatal.h"
#include "platform/Files.h"
#include "platform/FrameLoop.h"
#include "platform/IApplication.h"

namespace {

// The folder holding this executable, with a trailing "/".
std::string ExecutableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) Fatal("Cannot find the game's own folder: " + error.message());
  return exe.parent_path().string() + "/";
}

class ClearScreen : public IApplication {
 public:
  void OnCreate() override { ConsolePrint("window opened"); }
  void OnRender() override {
    glViewport(0, 0, Device::Width(), Device::Height());
    glClearColor(0.02f, 0.16f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void OnClose() override { ConsolePrint("window closed"); }
};

}  // namespace

int main() {
  const std::string dir = ExecutableDir();
  Files::SetDataRoot(dir + "data/");
  Files::SetUserRoot(dir + "internal/");
  std::error_code error;
  std::filesystem::create_directories(dir + "internal", error);
  if (error) Fatal("Cannot create the user-data folder " + dir + "internal/: " + error.message());

  ClearScreen app;
  return FrameLoop::Run(app);
}
