/*
 * Maps GLFW key and mouse-button numbers to the game's key codes. Key lookups go through one table
 * that Keys builds on first use and then keeps, so FromGlfwKey costs a range check and an array
 * read. Mouse buttons and typed codes use switches, and the typed codes of the movement keys and
 * Insert are derived from the same key table.
 */
#include "platform/KeyTable.h"

#include <GLFW/glfw3.h>

#include "platform/KeyCodes.h"

#include <array>

namespace {

// One pair of the table. Two GLFW keys may share a code, as both Shift keys do, so the mapping
// cannot be reversed.
struct Entry {
  int glfw;
  int code;
};

// Every GLFW key that has a virtual-key counterpart. Letters and digits
// share their numbers in both schemes and are filled in by the builder.
constexpr Entry kKeys[] = {
    {GLFW_KEY_SPACE, 32},
    {GLFW_KEY_APOSTROPHE, 222},
    {GLFW_KEY_COMMA, 188},
    {GLFW_KEY_MINUS, 189},
    {GLFW_KEY_PERIOD, 190},
    {GLFW_KEY_SLASH, 191},
    {GLFW_KEY_SEMICOLON, 186},
    {GLFW_KEY_EQUAL, 187},
    {GLFW_KEY_LEFT_BRACKET, 219},
    {GLFW_KEY_BACKSLASH, 220},
    {GLFW_KEY_RIGHT_BRACKET, 221},
    {GLFW_KEY_GRAVE_ACCENT, 192},
    {GLFW_KEY_WORLD_1, 226},
    {GLFW_KEY_ESCAPE, 27},
    {GLFW_KEY_ENTER, 13},
    {GLFW_KEY_TAB, 9},
    {GLFW_KEY_BACKSPACE, 8},
    {GLFW_KEY_INSERT, 45},
    {GLFW_KEY_DELETE, 46},
    {GLFW_KEY_RIGHT, 39},
    {GLFW_KEY_LEFT, 37},
    {GLFW_KEY_DOWN, 40},
    {GLFW_KEY_UP, 38},
    {GLFW_KEY_PAGE_UP, 33},
    {GLFW_KEY_PAGE_DOWN, 34},
    {GLFW_KEY_HOME, 36},
    {GLFW_KEY_END, 35},
    {GLFW_KEY_CAPS_LOCK, 20},
    {GLFW_KEY_SCROLL_LOCK, 145},
    {GLFW_KEY_NUM_LOCK, 144},
    {GLFW_KEY_PRINT_SCREEN, 44},
    {GLFW_KEY_PAUSE, 19},
    {GLFW_KEY_KP_DECIMAL, 110},
    {GLFW_KEY_KP_DIVIDE, 111},
    {GLFW_KEY_KP_MULTIPLY, 106},
    {GLFW_KEY_KP_SUBTRACT, 109},
    {GLFW_KEY_KP_ADD, 107},
    {GLFW_KEY_KP_ENTER, 13},
    {GLFW_KEY_KP_EQUAL, 187},
    {GLFW_KEY_LEFT_SHIFT, 16},
    {GLFW_KEY_RIGHT_SHIFT, 16},
    {GLFW_KEY_LEFT_CONTROL, 17},
    {GLFW_KEY_RIGHT_CONTROL, 17},
    {GLFW_KEY_LEFT_ALT, 18},
    {GLFW_KEY_RIGHT_ALT, 18},
    {GLFW_KEY_LEFT_SUPER, 91},
    {GLFW_KEY_RIGHT_SUPER, 92},
    {GLFW_KEY_MENU, 93},
};

using Table = std::array<int, GLFW_KEY_LAST + 1>;

Table BuildTable() {
  // The braces zero the whole table, so a key that nothing below fills in reads as 0, no code.
  Table table{};
  for (int c = GLFW_KEY_A; c <= GLFW_KEY_Z; ++c) table[c] = c;     // 65..90
  for (int c = GLFW_KEY_0; c <= GLFW_KEY_9; ++c) table[c] = c;     // 48..57
  // Both schemes number the function keys in one run, so F5 is 112 + 4 = 116.
  for (int i = 0; i < 24; ++i) table[GLFW_KEY_F1 + i] = 112 + i;   // F1..F24
  for (int i = 0; i < 10; ++i) table[GLFW_KEY_KP_0 + i] = 96 + i;  // keypad digits
  for (const Entry& e : kKeys) table[e.glfw] = e.code;
  return table;
}

// The local static is built once, on the first call, even if several threads make it.
const Table& Keys() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

namespace KeyTable {

int FromGlfwKey(int glfwKey) {
  // GLFW reports a key it does not know as -1, which would index before the table.
  if (glfwKey < 0 || glfwKey > GLFW_KEY_LAST) return 0;
  return Keys()[glfwKey];
}

int FromGlfwMouseButton(int glfwButton) {
  switch (glfwButton) {
    case GLFW_MOUSE_BUTTON_LEFT: return 1;
    case GLFW_MOUSE_BUTTON_RIGHT: return 2;
    default: return 0;
  }
}

int TypedCodeFromGlfwKey(int glfwKey) {
  switch (glfwKey) {
    case GLFW_KEY_BACKSPACE: return TypedCode::kBackspace;
    case GLFW_KEY_TAB: return TypedCode::kTab;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return TypedCode::kEnter;
    case GLFW_KEY_ESCAPE: return TypedCode::kEscape;
    case GLFW_KEY_DELETE: return TypedCode::kDelete;
    case GLFW_KEY_PAGE_UP:
    case GLFW_KEY_PAGE_DOWN:
    case GLFW_KEY_END:
    case GLFW_KEY_HOME:
    case GLFW_KEY_LEFT:
    case GLFW_KEY_UP:
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_DOWN:
    // The base keeps these apart from characters of the same number: Left becomes 0x10000 + 37,
    // while a plain 37 would read as a typed '%'.
    case GLFW_KEY_INSERT: return TypedCode::kMoveBase + FromGlfwKey(glfwKey);
    default: return 0;
  }
}

}  // namespace KeyTable
