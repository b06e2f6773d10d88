#include "platform/InputState.h"

#include "platform/PlatformState.h"

void InputState::KeyEvent(int code, bool down) {
  if (!Valid(code)) return;
  if (down) {
    if (held_[code] < 255) ++held_[code];
    ++hits_[code];
  } else if (held_[code] > lateUps_[code]) {
    // Pressed since the last update: the update still sees it down.
    if (hits_[code] > 0) {
      ++lateUps_[code];
    } else {
      --held_[code];
    }
  }
}

void InputState::TypedChar(int32_t code) {
  // A bounded queue: a stuck key between two slow updates cannot grow it
  // without limit.
  if (chars_.size() < 256) chars_.push_back(code);
}

void InputState::MouseMoved(float x, float y) {
  mouseX_ = x;
  mouseY_ = y;
}

void InputState::WheelMoved(float steps) { wheel_ += steps; }

bool InputState::Down(int code) const { return Valid(code) && held_[code] > 0; }

int InputState::Hits(int code) const { return Valid(code) ? hits_[code] : 0; }

int32_t InputState::TakeChar() {
  if (chars_.empty()) return 0;
  int32_t code = chars_.front();
  chars_.pop_front();
  return code;
}

// Typed characters stay queued until read: a text box takes one per update,
// so two typed in one update are entered over two.
void InputState::EndUpdate() {
  hits_.fill(0);
  for (int code = 0; code < kCodeCount; ++code) held_[code] -= lateUps_[code];
  lateUps_.fill(0);
}

void InputState::Clear() {
  held_.fill(0);
  hits_.fill(0);
  lateUps_.fill(0);
  chars_.clear();
  wheel_ = 0;
}

void InputState::DropPending() {
  for (int code = 0; code < kCodeCount; ++code) held_[code] -= lateUps_[code];
  // A button held over the change would be released in the new screen,
  // and a release there can be taken for a click.
  for (int button : {1, 2}) held_[button] = 0;
  hits_.fill(0);
  lateUps_.fill(0);
  chars_.clear();
  wheel_ = 0;
}

InputState& GameInput() { return PlatformState::Current().input; }
