#include "platform/gfx/Gfx.h"

#include <atomic>

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"
#include "platform/gfx/GfxBackend.h"

uint64_t GfxBackend::NextSerial() {
  // Process-wide on purpose: serials must differ across platform states too.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

namespace Gfx {

void Install(GfxBackend* backend) {
  PlatformState& state = PlatformState::Current();
  state.gfx.backend = backend;
  state.gfx.recorder = backend ? backend->Recorder() : nullptr;
}

GfxBackend& Backend() {
  PlatformState& state = PlatformState::Current();
  return state.gfx.backend ? *state.gfx.backend : state.gfx.nullBackend;
}

DrawRecorder* Recorder() { return PlatformState::Current().gfx.recorder; }

void SetDeviceSize(int width, int height) {
  PlatformState& state = PlatformState::Current();
  state.gfx.deviceWidth = width;
  state.gfx.deviceHeight = height;
}
int DeviceWidth() { return PlatformState::Current().gfx.deviceWidth; }
int DeviceHeight() { return PlatformState::Current().gfx.deviceHeight; }

void SetLogSink(std::function<void(const std::string&)> sink) {
  PlatformState::Current().gfx.logSink = std::move(sink);
}
bool HasLogSink() { return static_cast<bool>(PlatformState::Current().gfx.logSink); }

void Report(const std::string& message) {
  if (const auto& sink = PlatformState::Current().gfx.logSink) {
    sink(message);
  } else {
    ConsolePrint(message);
  }
}

}  // namespace Gfx
