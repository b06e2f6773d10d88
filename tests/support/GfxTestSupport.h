#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"

// Installs a recording backend for one test and catches the rendering
// layer's messages; restores the null backend afterwards.
class RecordingScope {
 public:
  explicit RecordingScope(RecordingBackend::Mode mode = RecordingBackend::Mode::Full) : backend(mode) {
    Gfx::Install(&backend);
    Gfx::SetLogSink([this](const std::string& m) { messages.push_back(m); });
  }
  ~RecordingScope() {
    Gfx::SetLogSink(nullptr);
    Gfx::Install(nullptr);
  }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;

  RecordingBackend backend;
  std::vector<std::string> messages;
};
