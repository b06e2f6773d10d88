#pragma once

// Translation of GLFW's key and mouse-button numbers into the game's key
// codes (Windows virtual-key values), and of editing keys into the codes
// they put in the typed-character queue.
namespace KeyTable {

// The game's key code for a GLFW key (GLFW_KEY_*), 0 when it has none.
int FromGlfwKey(int glfwKey);

// The game's code for a GLFW mouse button: 1 left, 2 right, 0 otherwise.
int FromGlfwMouseButton(int glfwButton);

// The code an editing key adds to the typed-character queue when pressed
// or repeated (8 Backspace, 9 Tab, 13 Enter, 27 Escape, 127 Delete, and
// 0x10000 + key code for Page Up/Down, End, Home, the arrows and Insert),
// 0 for keys that type nothing of their own.
int TypedCodeFromGlfwKey(int glfwKey);

}  // namespace KeyTable
