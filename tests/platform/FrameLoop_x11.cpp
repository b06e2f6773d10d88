#include <gtest/gtest.h>
#include <epoxy/gl.h>

#include <csignal>
#include <string>

#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/IApplication.h"

namespace {

// Drives the real window for a few updates, checks what it sees, then asks
// to close through SIGTERM, the way a desktop session ends the game.
class WindowProbe : public IApplication {
 public:
  int updates = 0;
  int renders = 0;
  int resizes = 0;
  int closes = 0;
  int createWidth = 0, createHeight = 0;
  int desktopWidth = 0;
  int setWidth = 0, setHeight = 0;
  std::string version;
  unsigned char pixel[4] = {0, 0, 0, 0};

  void OnCreate() override {
    createWidth = Device::Width();
    createHeight = Device::Height();
    desktopWidth = Device::DesktopWidth();
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version = text ? text : "";
  }
  void OnUpdate() override {
    ++updates;
    if (updates == 3) {
      Device::SetWindow(800, 600, kWindowResizable | kWindowDecorated);
      setWidth = Device::Width();
      setHeight = Device::Height();
    }
    if (updates == 8) std::raise(SIGTERM);
  }
  void OnRender() override {
    ++renders;
    glViewport(0, 0, Device::Width(), Device::Height());
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  void OnResize() override { ++resizes; }
  void OnClose() override { ++closes; }
};

TEST(FrameLoop, OpensAnEsWindowRunsAndClosesOnSigterm) {
  WindowProbe app;
  int pauses = 0;
  int result = FrameLoop::Run(app, SoundHooks{[&] { ++pauses; }, nullptr});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(app.closes, 1);
  EXPECT_EQ(app.createWidth, 1024);
  EXPECT_EQ(app.createHeight, 768);
  EXPECT_GT(app.desktopWidth, 0);
  EXPECT_EQ(app.version.rfind("OpenGL ES", 0), 0u) << app.version;
  RecordProperty("context", app.version);
  EXPECT_EQ(app.setWidth, 800);
  EXPECT_EQ(app.setHeight, 600);
  EXPECT_EQ(app.resizes, 0) << "a size the game set itself is no resize";
  EXPECT_GE(app.updates, 8);  // a frame may finish its updates before the loop looks
  EXPECT_GE(app.renders, 1);
  EXPECT_EQ(app.pixel[0], 255);
  EXPECT_EQ(app.pixel[2], 0);
  EXPECT_EQ(pauses, 0) << "nothing suspended the game";
  // The handler is restored: SIGTERM is the default again afterwards.
  struct sigaction current {};
  sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
