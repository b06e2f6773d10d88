/*
 * Turns cursor, keyboard and button-sound state into plain values for widgets. Cursor reads check
 * the shared cursor for null on each call, whereas key and character reads go straight past it and
 * so work without one.
 */
#include "gui/GuiInput.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/sound/SoundGroup.h"
#include "app/SharedObjects.h"
#include "platform/InputState.h"

namespace {
// Every number other than 0 selects the right button, so callers must keep to 0 and 1.
const InputButton* ButtonOf(int button) {
  if (!Shared().cursor) return nullptr;
  return button == 0 ? &Shared().cursor->left : &Shared().cursor->right;
}
}  // namespace

std::optional<Vector2> GuiMousePosition() {
  if (!Shared().cursor) return std::nullopt;
  return Shared().cursor->position;
}

bool GuiMouseHit(int button) {
  const InputButton* b = ButtonOf(button);
  return b != nullptr && b->hit;
}

bool GuiMouseDown(int button) {
  const InputButton* b = ButtonOf(button);
  return b != nullptr && b->down;
}

bool GuiBusy() { return Shared().cursor && Shared().cursor->used > 0; }

void MarkGuiBusy() {
  if (Shared().cursor) Shared().cursor->MarkUsed();
}

int GuiWheel() { return Shared().cursor ? Shared().cursor->wheel : 0; }

int GuiRawKeyHits(int code) { return GameInput().Hits(code); }

int GuiKeyHit(const std::string& owner, int code) { return Key::Hit(owner, code); }

int32_t GuiTakeChar() { return GameInput().TakeChar(); }

bool GuiHasChar() { return GameInput().HasChar(); }

void GuiResetInput() {
  if (Shared().cursor) {
    Shared().cursor->ResetInput();
  } else {
    GameInput().Clear();
  }
}

void PlayButtonSound(const SoundRef& sound) {
  // An empty reference is skipped, so a button without a loaded sound stays silent.
  if (sound) PlaySampleInGroup(sound, "buttons", false, false, 1.0f);
}
