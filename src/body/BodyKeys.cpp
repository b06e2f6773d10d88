#include "body/BodyKeys.h"

#include "platform/InputState.h"

bool KeyHeld(int code) { return GameInput().Down(code); }
