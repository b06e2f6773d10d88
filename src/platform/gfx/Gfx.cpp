/*
 * Keeps the installed backend, its recorder, the device size and the log sink in the current
 * PlatformState, so each platform state has its own set and a call acts on whichever is current.
 */
#include "platform/gfx/Gfx.h"

#include <atomic>

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"
#include "platform/gfx/GfxBackend.h"

// Counts up from 1, so 0 is never handed out; the atomic keeps serials distinct across threads.
uint64_t GfxBackend::NextSerial() {
  // Process-wide on purpose: serials must differ across platform states too.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

namespace Gfx {

void Install(GfxBackend* backend) {
  PlatformState& state = PlatformState::Current();
  state.gfxBackend = backend;
  // The recorder is asked for once, here, so that Recorder() stays a plain read on every draw.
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
bool HasLogSink() { return static_cast<bool>(PlatformState::Current().gfxLogSink); }

void Report(const std::string& message) {
  if (const auto& sink = PlatformState::Current().gfxLogSink) {
    sink(message);
  } else {
    ConsolePrint(message);
  }
}

}  // namespace Gfx
