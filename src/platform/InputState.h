#pragma once
#include <array>
#include <cstdint>
#include <deque>

// Keyboard and mouse state as the game reads it. Key codes are Windows
// virtual-key values (1..511); the mouse buttons are codes 1 (left) and 2
// (right). The window's event handlers (or a test) feed it; the game reads
// it once per update. Hit counts belong to one update (the frame loop calls
// EndUpdate after every update); typed characters wait until read.
class InputState {
 public:
  static constexpr int kCodeCount = 512;  // codes 0..511; 0 is never valid

  // --- Feeding (event side) ---

  // A key or button with this code went down (down = true) or up. Several
  // physical keys may share one code (both Shift keys are 16): the code is
  // held while any of them is, and every physical press counts as a hit.
  // A key released in the same update it was pressed in still reads held
  // until that update ends, so a slow update sees even the quickest tap.
  void KeyEvent(int code, bool down);
  // A typed character (a Unicode code point, or one of the editing codes
  // such as 8 for Backspace) joins the queue.
  void TypedChar(int32_t code);
  // The mouse moved to (x, y) in window pixels.
  void MouseMoved(float x, float y);
  // The wheel moved by steps (positive away from the user).
  void WheelMoved(float steps);

  // --- Reading (game side) ---

  // Whether the code is held; false for codes outside 1..511.
  bool Down(int code) const;
  // Presses of the code since the previous update; 0 outside 1..511.
  int Hits(int code) const;
  // Takes the next typed character of this update, 0 when none is left.
  int32_t TakeChar();
  // Whether a typed character is waiting.
  bool HasChar() const { return !chars_.empty(); }
  // Drops every typed character still queued.
  void DropTypedChars() { chars_.clear(); }
  float MouseX() const { return mouseX_; }
  float MouseY() const { return mouseY_; }
  // Wheel movement accumulated since the reader last reset it.
  float Wheel() const { return wheel_; }
  void ResetWheel() { wheel_ = 0; }

  // --- Housekeeping ---

  // Ends one update: hit counts go to 0, releases held back for a quick tap
  // take effect; typed characters stay queued.
  void EndUpdate();
  // Drops everything pending: held flags, hits, typed characters and the
  // wheel. The mouse position stays (it is where the mouse is).
  void Clear();
  // Drops what is pending for a new screen: hits, typed characters, the
  // wheel and the mouse buttons. Keys still held stay held without a hit,
  // so a modifier held across a change of screen is not lost until it is
  // pressed again; a tap not yet seen by an update is gone.
  void DropPending();

 private:
  static bool Valid(int code) { return code > 0 && code < kCodeCount; }

  std::array<uint8_t, kCodeCount> held_{};  // physical keys down per code
  std::array<int, kCodeCount> hits_{};
  std::array<uint8_t, kCodeCount> lateUps_{};  // releases held back until the update ends
  std::deque<int32_t> chars_;
  float mouseX_ = 0;
  float mouseY_ = 0;
  float wheel_ = 0;
};

// The current platform state's input, read by the cursor and the key queries.
InputState& GameInput();
