#pragma once

// Keys the body layer looks at (platform virtual-key codes).
inline constexpr int kKeyDebugForces = 70;  // F: record and show debug forces
inline constexpr int kKeyRoomDims = 80;     // P: log room size and creature positions

// Whether the key is held now.
bool KeyHeld(int code);
