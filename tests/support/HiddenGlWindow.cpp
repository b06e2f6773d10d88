/*
 * Starts GLFW, then creates an invisible window and makes its context current on the calling
 * thread; a step that fails leaves its reason in the error text.
 */
#include "support/HiddenGlWindow.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

HiddenGlWindow::~HiddenGlWindow() { Close(); }

bool HiddenGlWindow::Open(int width, int height) {
  Close();
  if (std::getenv("DISPLAY") == nullptr) {
    error = "no display";
    return false;
  }
  if (!glfwInit()) {
    const char* why = nullptr;
    glfwGetError(&why);
    error = std::string("the window system did not start: ") + (why ? why : "unknown");
    return false;
  }
  glfwStarted_ = true;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  window_ = glfwCreateWindow(width, height, "hidden", nullptr, nullptr);
  if (window_ == nullptr) {
    error = "no OpenGL ES 2.0 context";
    Close();
    return false;
  }
  glfwMakeContextCurrent(window_);
  return true;
}

void HiddenGlWindow::Close() {
  if (window_) glfwDestroyWindow(window_);
  window_ = nullptr;
  // The flag is kept apart from the window because creating the window can fail after GLFW has
  // started, and GLFW must still be terminated then.
  if (glfwStarted_) glfwTerminate();
  glfwStarted_ = false;
}
