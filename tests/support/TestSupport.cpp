/*
 * Captures a callback's printed output through GoogleTest and loads a shared creature fixture.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::string CapturedStdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

const std::string& BaseCreatureText() {
  // Read on the first call only; a file that cannot be opened gives empty text.
  static const std::string text = [] {
    std::ifstream in(SourceDir() + "/tests/fixtures/creatures/base.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return text;
}
