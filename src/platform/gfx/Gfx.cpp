#include "platform/gfx/Gfx.h"

#include "platform/ConsolePrint.h"
#include "platform/gfx/RecordingBackend.h"

namespace {
RecordingBackend& NullBackend() {
  // Keeps nothing: a stand-in until a real backend is installedBackend. Never
  // destroyed, so images held by other statics can still release their
  // textures while the process exits.
  static RecordingBackend* backend = new RecordingBackend(RecordingBackend::Mode::Null);
  return *backend;
}
GfxBackend* installedBackend = nullptr;
DrawRecorder* recorder = nullptr;
int deviceWidth = 1024;
int deviceHeight = 768;
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

namespace Gfx {

void Install(GfxBackend* backend) {
  installedBackend = backend;
  recorder = backend ? backend->Recorder() : nullptr;
}

GfxBackend& Backend() { return installedBackend ? *installedBackend : NullBackend(); }

DrawRecorder* Recorder() { return recorder; }

void SetDeviceSize(int width, int height) {
  deviceWidth = width;
  deviceHeight = height;
}
int DeviceWidth() { return deviceWidth; }
int DeviceHeight() { return deviceHeight; }

void SetLogSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void Report(const std::string& message) {
  if (Sink()) {
    Sink()(message);
  } else {
    ConsolePrint(message);
  }
}

}  // namespace Gfx
