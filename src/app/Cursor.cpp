/*
 * Turns the platform's mouse state into one sample per update, held in the shared Cursor. Button
 * edges come from comparing with the previous sample, so a second update in the same frame would
 * lose them.
 */
#include "app/Cursor.h"

#include "app/Key.h"
#include "app/SharedObjects.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"

namespace {
constexpr int kLeftCode = 1;
constexpr int kRightCode = 2;
}  // namespace

bool InputButton::Update(bool held, int hits) {
  // Both edges need the old down, so it is overwritten last.
  pressed = !down && held;
  released = down && !held;
  hit = hits > 0;
  down = held;
  return down;
}

void InputButton::Reset() { *this = InputButton{}; }

Cursor::~Cursor() {
  if (Shared().cursor == this) Shared().cursor = nullptr;
}

void Cursor::Create(std::unique_ptr<Cursor>& owner) {
  if (!Shared().cursor) {
    owner = std::make_unique<Cursor>();
    Shared().cursor = owner.get();
  }
  BuildKeyNameTable();
}

void Cursor::Update() {
  InputState& input = GameInput();
  if (used > 0) --used;
  position = {input.MouseX(), input.MouseY()};
  // Follows the mouse until a press is first seen, then stays there while left is held.
  if (!left.down) pressPosition = position;
  left.Update(input.Down(kLeftCode), input.Hits(kLeftCode));
  right.Update(input.Down(kRightCode), input.Hits(kRightCode));
  wheel = ToIntChecked(input.Wheel());
  input.ResetWheel();
  if (input.Hits(KeyCode::kPageUp) > 0) ++wheel;
  if (input.Hits(KeyCode::kPageDown) > 0) --wheel;
}

void Cursor::ResetInput() {
  GameInput().DropPending();
  left.Reset();
  right.Reset();
  // The first update sees a button still held as newly pressed; the second clears that edge.
  Update();
  Update();
}

bool AnyKeyOrClick(const Cursor* cursor) {
  InputState& input = GameInput();
  if (input.HasChar() && input.TakeChar() > 0) return true;
  if (!cursor) return false;
  return cursor->left.hit || cursor->right.hit;
}
