/*
 * Forwards the key code to Key::Down and returns its answer.
 */
#include "body/BodyKeys.h"

#include "app/Key.h"

bool KeyHeld(int code) { return Key::Down("", code); }
