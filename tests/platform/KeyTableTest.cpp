/*
 * Pins the numbers KeyTable gives for GLFW keys and mouse buttons. Two tests hold tables of
 * expected values, one for virtual key codes and one for typed codes; another sweeps the GLFW key
 * range to catch two keys landing on one code by accident. A result of 0 means there is no code
 * for that key or button.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <map>
#include <set>

#include "platform/KeyTable.h"

TEST(KeyTable, KeysTheGameNamesHaveTheirVirtualKeyCodes) {
  struct Case {
    int glfw;
    int code;
  };
  // The last three rows cover input without a code. GLFW_KEY_UNKNOWN is -1 and GLFW_KEY_LAST + 1
  // is past the range, so a plain table lookup without a bounds check would read outside the
  // table.
  const Case cases[] = {
      {GLFW_KEY_A, 65},
      {GLFW_KEY_P, 80},
      {GLFW_KEY_Z, 90},
      {GLFW_KEY_0, 48},
      {GLFW_KEY_9, 57},
      {GLFW_KEY_F1, 112},
      {GLFW_KEY_F3, 114},
      {GLFW_KEY_F6, 117},
      {GLFW_KEY_F12, 123},
      {GLFW_KEY_LEFT_CONTROL, 17},
      {GLFW_KEY_RIGHT_CONTROL, 17},
      {GLFW_KEY_LEFT_SHIFT, 16},
      {GLFW_KEY_RIGHT_SHIFT, 16},
      {GLFW_KEY_LEFT_ALT, 18},
      {GLFW_KEY_RIGHT_ALT, 18},
      {GLFW_KEY_PERIOD, 190},
      {GLFW_KEY_COMMA, 188},
      {GLFW_KEY_LEFT_BRACKET, 219},
      {GLFW_KEY_RIGHT_BRACKET, 221},
      {GLFW_KEY_GRAVE_ACCENT, 192},
      {GLFW_KEY_LEFT, 37},
      {GLFW_KEY_UP, 38},
      {GLFW_KEY_RIGHT, 39},
      {GLFW_KEY_DOWN, 40},
      {GLFW_KEY_PAGE_UP, 33},
      {GLFW_KEY_PAGE_DOWN, 34},
      {GLFW_KEY_HOME, 36},
      {GLFW_KEY_END, 35},
      {GLFW_KEY_INSERT, 45},
      {GLFW_KEY_DELETE, 46},
      {GLFW_KEY_ENTER, 13},
      {GLFW_KEY_ESCAPE, 27},
      {GLFW_KEY_TAB, 9},
      {GLFW_KEY_SPACE, 32},
      {GLFW_KEY_BACKSPACE, 8},
      {GLFW_KEY_KP_5, 101},
      {GLFW_KEY_UNKNOWN, 0},
      {GLFW_KEY_LAST + 1, 0},
      {GLFW_KEY_F25, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTable::FromGlfwKey(c.glfw), c.code) << c.glfw;
}

TEST(KeyTable, EveryMappedKeyHasItsOwnCodeExceptLeftRightPairs) {
  // Keys that share a code on purpose: both halves of a modifier, the
  // keypad's Enter and equals.
  const std::set<int> shared = {16, 17, 18, 13, 187};
  std::map<int, int> firstKeyOfCode;
  int mapped = 0;
  for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
    int code = KeyTable::FromGlfwKey(key);
    if (code == 0) continue;
    ++mapped;
    EXPECT_GE(code, 1);
    EXPECT_LE(code, 511);
    // emplace keeps the first key when a code turns up again, so the failure can name both. Left
    // Shift puts 16 in the map; Right Shift then comes back with fresh false, and passes because
    // 16 is in shared.
    auto [it, fresh] = firstKeyOfCode.emplace(code, key);
    if (!fresh && !shared.count(code)) {
      ADD_FAILURE() << "GLFW keys " << it->second << " and " << key << " both give " << code;
    }
  }
  // 26 letters, 10 digits, 24 function keys, 10 keypad digits and 48 others.
  EXPECT_EQ(mapped, 118);
}

TEST(KeyTable, MouseButtonsAreOneAndTwo) {
  EXPECT_EQ(KeyTable::FromGlfwMouseButton(GLFW_MOUSE_BUTTON_LEFT), 1);
  EXPECT_EQ(KeyTable::FromGlfwMouseButton(GLFW_MOUSE_BUTTON_RIGHT), 2);
  EXPECT_EQ(KeyTable::FromGlfwMouseButton(GLFW_MOUSE_BUTTON_MIDDLE), 0);
}

TEST(KeyTable, EditingKeysTypeTheirCodes) {
  struct Case {
    int glfw;
    int typed;
  };
  // The navigation rows are 0x10000 plus the virtual key code: Left is 37, or 0x25, giving
  // 0x10025. Delete types 127 though its key code is 46.
  const Case cases[] = {
      {GLFW_KEY_BACKSPACE, 8},   {GLFW_KEY_DELETE, 127},  {GLFW_KEY_ENTER, 13},     {GLFW_KEY_ESCAPE, 27},
      {GLFW_KEY_TAB, 9},         {GLFW_KEY_END, 0x10023}, {GLFW_KEY_HOME, 0x10024}, {GLFW_KEY_LEFT, 0x10025},
      {GLFW_KEY_RIGHT, 0x10027}, {GLFW_KEY_UP, 0x10026},  {GLFW_KEY_A, 0},          {GLFW_KEY_LEFT_SHIFT, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTable::TypedCodeFromGlfwKey(c.glfw), c.typed) << c.glfw;
}
