/*
 * Both stepping methods set the fake clock before calling the loop core, so the test decides how
 * much time passes.
 */
#include "support/HeadlessDriver.h"

#include <cmath>

#include "platform/Clock.h"

HeadlessDriver::HeadlessDriver(IApplication& app, int width, int height)
    : window_(width, height),
      core_(app, clock_, window_, GameInput(), SoundHooks{[this] { ++soundPauses; }, [this] { ++soundResumes; }}) {
  GameInput().Clear();
  SetGameClock(&clock_);
}

HeadlessDriver::~HeadlessDriver() {
  SetGameClock(nullptr);
  GameInput().Clear();
}

int HeadlessDriver::Frame(int64_t ms) {
  clock_.Advance(ms);
  return core_.Frame();
}

void HeadlessDriver::Updates(int n) {
  for (int i = 0; i < n; ++i) {
    // The clock takes whole milliseconds, so a due time of 33.3 becomes 34; 33 would be too early.
    if (core_.Created()) clock_.SetMs(static_cast<int64_t>(std::ceil(core_.NextUpdateMs())));
    core_.Frame();
  }
}
