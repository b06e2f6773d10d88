#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestServices.h"

class Canvas;
class GlBackend;
class HiddenGlWindow;

// Tests that draw through the real OpenGL ES 2.0 backend in a hidden window
// (under Xvfb) and compare against golden images in tests/fixtures/golden/.
// Set DENDRELL_UPDATE_GOLDEN=1 to rewrite the goldens. Each test skips when
// no ES 2.0 context can be made, or fails when DENDRELL_REQUIRE_GL is set.
class GlGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Installs the backend and points the data root at the repository's data/,
  // in the test's own platform state.
  void SetUp() override;

  // The window's framebuffer size.
  static void WindowSize(int& w, int& h);

  // Reads a canvas's target, top row first as in a PNG.
  static std::vector<uint8_t> ReadTopFirst(Canvas& canvas, int w, int h);

  // Channels may differ by `tolerance`, and at most 0.5 per cent of the
  // pixels by more; a failing image is written beside the temporary folder.
  static void ExpectMatchesGolden(const std::vector<uint8_t>& pixels, int w, int h, const std::string& name,
                                  int tolerance = 24);

  TestServices shared;  // the platform's and the game's shared state, made before and gone after the subclass's members
  static HiddenGlWindow* window_;
  static GlBackend* backend_;
};
