#include "platform/gfx/Gfx.h"

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"

namespace Gfx {

void Install(GfxBackend* backend) {
  PlatformState& state = PlatformState::Current();
  state.gfxBackend = backend;
  state.gfxRecorder = backend ? backend->Recorder() : nullptr;
}

GfxBackend& Backend() {
  PlatformState& state = PlatformState::Current();
  return state.gfxBackend ? *state.gfxBackend : state.nullGfxBackend;
}

DrawRecorder* Recorder() { return PlatformState::Current().gfxRecorder; }

void SetDeviceSize(int width, int height) {
  PlatformState& state = PlatformState::Current();
  state.deviceWidth = width;
  state.deviceHeight = height;
}
int DeviceWidth() { return PlatformState::Current().deviceWidth; }
int DeviceHeight() { return PlatformState::Current().deviceHeight; }

void SetLogSink(std::function<void(const std::string&)> sink) { PlatformState::Current().gfxLogSink = std::move(sink); }

void Report(const std::string& message) {
  if (const auto& sink = PlatformState::Current().gfxLogSink) {
    sink(message);
  } else {
    ConsolePrint(message);
  }
}

}  // namespace Gfx
