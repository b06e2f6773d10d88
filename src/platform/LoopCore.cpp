#include "platform/LoopCore.h"

#include <algorithm>

#include "platform/PlatformState.h"
#include "platform/Termination.h"

LoopCore::LoopCore(IApplication& app, IClock& clock, IDeviceWindow& window, InputState& input, SoundHooks sound)
    : app_(app),
      clock_(clock),
      window_(window),
      input_(input),
      sound_(std::move(sound)),
      previous_(PlatformState::Current().loopCore) {
  PlatformState::Current().loopCore = this;
}

LoopCore::~LoopCore() {
  LoopCore*& current = PlatformState::Current().loopCore;
  if (current == this) current = previous_;
}

LoopCore* LoopCore::Current() { return PlatformState::Current().loopCore; }

int LoopCore::Frame() {
  if (!created_) {
    // The first size is the window's opening size, not a resize.
    width_ = window_.Width();
    height_ = window_.Height();
    created_ = true;
    app_.OnCreate();
    // Creation may take long; the schedule starts after it.
    nextUpdateMs_ = static_cast<double>(clock_.MonotonicMs());
  }
  if (suspended_ || closed_) return 0;

  const double now = static_cast<double>(clock_.MonotonicMs());
  // The first frame waits for nothing of the start-up: only then may the
  // loading updates run ahead of their time.
  auto quick = [&] {
    return quickStart_ && rendered_ && app_.Starting() && static_cast<double>(clock_.MonotonicMs()) < now + PeriodMs();
  };
  int updates = 0;
  bool ranAhead = false;
  // Once the game is asked to end no further update runs: the frame loop
  // ends the game before the next frame.
  while (updates < kMaxUpdatesPerFrame && !suspended_ && !closed_ && !Termination::Requested()) {
    if (nextUpdateMs_ > now) {
      if (!quick()) break;
      ranAhead = true;
    }
    // Advance before the handler runs: an update that changes the rate
    // restarts the schedule from its own new period.
    nextUpdateMs_ += PeriodMs();
    CheckResize();
    app_.OnUpdate();
    input_.EndUpdate();
    ++updates;
  }
  // A backlog beyond the cap is dropped: the next update is one period away.
  if (nextUpdateMs_ <= now) nextUpdateMs_ = now + PeriodMs();
  // Updates run ahead of their time do not push the schedule ahead.
  if (ranAhead && nextUpdateMs_ > now + PeriodMs()) nextUpdateMs_ = now + PeriodMs();
  if (suspended_ || closed_) return updates;

  CheckResize();
  app_.OnRender();
  rendered_ = true;
  return updates;
}

void LoopCore::SetUpdateRate(int perSecond) {
  rate_ = std::max(1, perSecond);
  nextUpdateMs_ = static_cast<double>(clock_.MonotonicMs()) + PeriodMs();
}

void LoopCore::Suspend() {
  if (!created_ || suspended_ || closed_) return;
  suspended_ = true;
  app_.OnSuspend();
  if (sound_.pauseAll) sound_.pauseAll();
}

void LoopCore::Resume() {
  if (!suspended_ || closed_) return;
  suspended_ = false;
  if (sound_.resumeAll) sound_.resumeAll();
  app_.OnResume();
  nextUpdateMs_ = static_cast<double>(clock_.MonotonicMs());
}

void LoopCore::WindowIconified(bool iconified) {
  if (iconified)
    Suspend();
  else
    Resume();
}

void LoopCore::WindowFocused(bool focused) {
  if (focused) Resume();
}

void LoopCore::Close() {
  if (closed_) return;
  closed_ = true;
  // An application that was never created has nothing to save or close.
  if (created_) app_.OnClose();
}

void LoopCore::Back() { app_.OnBack(); }

void LoopCore::SetDeviceWindow(int width, int height, int flags) {
  window_.SetWindow(width, height, flags);
  width_ = window_.Width();
  height_ = window_.Height();
}

void LoopCore::CheckResize() {
  int w = window_.Width();
  int h = window_.Height();
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  app_.OnResize();
}
