#pragma once

#include "platform/KeyCodes.h"

// Keys the body layer looks at (platform virtual-key codes).
inline constexpr int kKeyDebugForces = KeyCode::kF;  // F: record and show debug forces
inline constexpr int kKeyRoomDims = KeyCode::kP;     // P: log room size and creature positions

// Whether the key is held now.
bool KeyHeld(int code);
