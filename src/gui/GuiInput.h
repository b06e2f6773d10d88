#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "app/sound/SoundAsset.h"
#include "geometry/Vector2.h"

// The GUI's one door to the cursor, the keyboard and the button sounds, so
// that every widget reads them the same way and a missing cursor (tests,
// early start-up) reads as no input.

// Where the mouse was at the last update, in screen pixels; none while
// there is no cursor.
std::optional<Vector2> GuiMousePosition();
// Mouse buttons: 0 left, 1 right.
bool GuiMouseHit(int button);   // went down in this update
bool GuiMouseDown(int button);  // held now
// The cursor's GUI-busy count is above 0.
bool GuiBusy();
// Sets the GUI-busy count to 1: the mouse is taken.
void MarkGuiBusy();
// Wheel steps of this update (positive upwards).
int GuiWheel();
// Presses of the key in this update, whoever holds the keyboard.
int GuiRawKeyHits(int code);
// Presses of the key for that owner name (0 while another owner holds it).
int GuiKeyHit(const std::string& owner, int code);
// The next typed character of this update, 0 when none waits.
int32_t GuiTakeChar();
bool GuiHasChar();
// Every key, character, wheel and mouse-button state cleared.
void GuiResetInput();

// Where a button finds the default sounds ("sfx/ui/click_hover.ogg" and
// "sfx/ui/click_select.ogg"): those the start-up's asset step loads into the
// AppState in force, read when used; none before.
struct ButtonSoundReads {
  AppState* const& state = appState;
  const SoundRef& Hover() const { return state->buttonHoverSound; }
  const SoundRef& Press() const { return state->buttonSelectSound; }
};
// Plays a button sound in the group "buttons" at volume 1 without stealing.
void PlayButtonSound(const SoundRef& sound);
