#include "platform/FrameLoop.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Fatal.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "platform/KeyTable.h"
#include "platform/Termination.h"

namespace {

void OnTerm(int) { Termination::Request(); }

// The window whose events long work lets in between frames.
GLFWwindow* pumpedWindow = nullptr;

// A close of the window during long work asks the game to end (the quit
// keys ask it themselves, in the key callback these events reach).
void PumpEvents() {
  if (pumpedWindow == nullptr) return;
  glfwPollEvents();
  if (glfwWindowShouldClose(pumpedWindow)) Termination::Request();
}

// Stays a function static: GLFW's error callback carries no user pointer.
std::string& LastGlfwError() {
  static std::string text;
  return text;
}
void OnGlfwError(int, const char* description) { LastGlfwError() = description ? description : ""; }

class GlfwWindow : public IDeviceWindow {
 public:
  explicit GlfwWindow(GLFWwindow* window) : window_(window) {}

  int Width() const override { return FramebufferSize().first; }
  int Height() const override { return FramebufferSize().second; }
  int DesktopWidth() const override { return Desktop().first; }
  int DesktopHeight() const override { return Desktop().second; }

  void SetWindow(int width, int height, int flags) override {
    if (width < 1 || height < 1) return;
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    if ((flags & kWindowFullscreen) && primary) {
      glfwSetWindowMonitor(window_, primary, 0, 0, width, height, GLFW_DONT_CARE);
      return;
    }
    glfwSetWindowAttrib(window_, GLFW_RESIZABLE, (flags & kWindowResizable) ? GLFW_TRUE : GLFW_FALSE);
    glfwSetWindowAttrib(window_, GLFW_DECORATED, (flags & kWindowDecorated) ? GLFW_TRUE : GLFW_FALSE);
    if (glfwGetWindowMonitor(window_)) {
      // Leaving full screen: a window centred on the desktop.
      auto [dw, dh] = Desktop();
      glfwSetWindowMonitor(window_, nullptr, (dw - width) / 2, (dh - height) / 2, width, height, GLFW_DONT_CARE);
    } else {
      glfwSetWindowSize(window_, width, height);
    }
  }

 private:
  std::pair<int, int> FramebufferSize() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return {w, h};
  }
  std::pair<int, int> Desktop() const {
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = primary ? glfwGetVideoMode(primary) : nullptr;
    if (mode) return {mode->width, mode->height};
    return FramebufferSize();
  }

  GLFWwindow* window_;
};

// Window-state changes seen while polling; handled after polling so that no
// game handler runs inside a GLFW callback.
enum class WindowEvent { Iconified, Restored, FocusGained, FocusLost };

struct Callbacks {
  std::vector<WindowEvent> pending;
};

Callbacks& CallbackState(GLFWwindow* window) { return *static_cast<Callbacks*>(glfwGetWindowUserPointer(window)); }

void OnKey(GLFWwindow*, int key, int, int action, int mods) {
  // The quit keys end the game whatever it shows: a window that a level
  // opens again each update takes the game's keys (and clears what it holds
  // down) before an update could see them.
  if (action == GLFW_PRESS && key == GLFW_KEY_Q && (mods & GLFW_MOD_CONTROL) != 0) Termination::Request();
  InputState& input = GameInput();
  int code = KeyTable::FromGlfwKey(key);
  if (action == GLFW_PRESS) input.KeyEvent(code, true);
  if (action == GLFW_RELEASE) input.KeyEvent(code, false);
  if (action == GLFW_PRESS || action == GLFW_REPEAT) {
    int typed = KeyTable::TypedCodeFromGlfwKey(key);
    if (typed) input.TypedChar(typed);
  }
}

void OnChar(GLFWwindow*, unsigned int codepoint) { GameInput().TypedChar(static_cast<int32_t>(codepoint)); }

void OnMouseButton(GLFWwindow*, int button, int action, int) {
  int code = KeyTable::FromGlfwMouseButton(button);
  if (action == GLFW_PRESS) GameInput().KeyEvent(code, true);
  if (action == GLFW_RELEASE) GameInput().KeyEvent(code, false);
}

void OnCursor(GLFWwindow*, double x, double y) { GameInput().MouseMoved(static_cast<float>(x), static_cast<float>(y)); }

void OnScroll(GLFWwindow*, double, double dy) { GameInput().WheelMoved(static_cast<float>(dy)); }

void OnIconify(GLFWwindow* window, int iconified) {
  CallbackState(window).pending.push_back(iconified ? WindowEvent::Iconified : WindowEvent::Restored);
}

void OnFocus(GLFWwindow* window, int focused) {
  CallbackState(window).pending.push_back(focused ? WindowEvent::FocusGained : WindowEvent::FocusLost);
}

GLFWwindow* OpenWindow() {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* window = glfwCreateWindow(FrameLoop::kStartWidth, FrameLoop::kStartHeight, "dendrell", nullptr, nullptr);
  if (window) return window;
  // Some GLX set-ups offer no ES contexts; EGL usually does.
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  return glfwCreateWindow(FrameLoop::kStartWidth, FrameLoop::kStartHeight, "dendrell", nullptr, nullptr);
}

}  // namespace

namespace FrameLoop {

int Run(IApplication& app, SoundHooks sound) {
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    Fatal("Cannot open the game window: no display available (" + LastGlfwError() + ")");
  }
  GLFWwindow* window = OpenWindow();
  if (!window) {
    std::string reason = LastGlfwError();
    glfwTerminate();
    Fatal("Cannot open the game window with an OpenGL ES 2.0 context (" + reason + ")");
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  Callbacks callbacks;
  glfwSetWindowUserPointer(window, &callbacks);
  glfwSetKeyCallback(window, OnKey);
  glfwSetCharCallback(window, OnChar);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetWindowIconifyCallback(window, OnIconify);
  glfwSetWindowFocusCallback(window, OnFocus);

  Termination::Clear();
  struct sigaction term {
  }, previousTerm{};
  term.sa_handler = OnTerm;
  sigemptyset(&term.sa_mask);
  sigaction(SIGTERM, &term, &previousTerm);

  pumpedWindow = window;
  Termination::SetEventPump(PumpEvents);

  GameInput().Clear();
  GlfwWindow device(window);
  LoopCore core(app, GameClock(), device, GameInput(), std::move(sound));
  core.SetQuickStart(true);

  while (!core.Closed()) {
    // A suspended game waits for events instead of spinning; the timeout
    // keeps SIGTERM noticed.
    if (core.Suspended()) {
      glfwWaitEventsTimeout(0.1);
    } else {
      glfwPollEvents();
    }
    for (WindowEvent event : callbacks.pending) {
      switch (event) {
        case WindowEvent::Iconified: core.WindowIconified(true); break;
        case WindowEvent::Restored: core.WindowIconified(false); break;
        case WindowEvent::FocusGained: core.WindowFocused(true); break;
        case WindowEvent::FocusLost: core.WindowFocused(false); break;
      }
    }
    callbacks.pending.clear();

    if (Termination::Requested() || glfwWindowShouldClose(window)) {
      Termination::Clear();
      core.Close();
      break;
    }

    core.Frame();
    if (core.Suspended() || core.Closed()) continue;
    auto before = std::chrono::steady_clock::now();
    glfwSwapBuffers(window);
    auto swapMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before);
    // Where vertical sync is not honoured (software or virtual displays)
    // the swap returns at once; wait for the next update instead of
    // rendering frames nobody sees.
    if (swapMs.count() < 1.0) {
      double wait = core.NextUpdateMs() - static_cast<double>(GameClock().MonotonicMs());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    }
  }

  Termination::SetEventPump(nullptr);
  pumpedWindow = nullptr;
  sigaction(SIGTERM, &previousTerm, nullptr);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

}  // namespace FrameLoop
