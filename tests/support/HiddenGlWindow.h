#pragma once
#include <string>

struct GLFWwindow;

// A hidden window with a current OpenGL ES 2.0 context, for tests and
// benchmarks that draw through the real backend (under Xvfb). Open returns
// false, with the reason in `error`, when there is no display or no ES 2.0
// context; the window and GLFW are released by the destructor.
class HiddenGlWindow {
 public:
  HiddenGlWindow() = default;
  ~HiddenGlWindow();
  HiddenGlWindow(const HiddenGlWindow&) = delete;
  HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

  bool Open(int width, int height);
  void Close();
  GLFWwindow* Window() const { return window_; }

  std::string error;

 private:
  GLFWwindow* window_ = nullptr;
  bool glfwStarted_ = false;
};
