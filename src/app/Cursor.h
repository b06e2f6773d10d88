#pragma once
#include <memory>

#include "geometry/Vector2.h"
#include "app/SharedObjects.h"

// One mouse button as the game sees it after an update: held, and the
// edges of this update.
struct InputButton {
  bool down = false;      // held
  bool pressed = false;   // held now, not held at the previous update
  bool hit = false;       // at least one press since the previous update
  bool released = false;  // held at the previous update, not held now

  // Takes the platform's held state and press count; returns down.
  bool Update(bool held, int hits);
  // All four flags false.
  void Reset();
};

// The one object through which the game reads the mouse. Sampled once per
// update; every GUI element, tool, camera and editor reads it.
class Cursor {
 public:
  InputButton left;       // platform code 1
  InputButton right;      // platform code 2
  int used = 0;           // > 0 while an element has taken the mouse
  Vector2 position;       // mouse position of the last update
  Vector2 pressPosition;  // where the current left press began
  int wheel = 0;          // wheel steps of the last update

  Cursor() = default;
  // Stops being Shared().cursor.
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // When the game has no cursor, makes one into `owner` and makes it
  // Shared().cursor; builds a fresh key-name table on every call.
  static void Create(std::unique_ptr<Cursor>& owner);

  // Samples the platform's mouse, buttons and wheel; once per update,
  // before the pulse timers and the game mode.
  void Update();
  // Drops every pending key hit, button, character and wheel step, so a
  // new screen starts with clean input; keys still held stay held.
  void ResetInput();

  // Marks the mouse taken for the rest of this update.
  void MarkUsed() { used = 1; }
  bool IsUsed() const { return used > 0; }
  InputButton& Left() { return left; }
  InputButton& Right() { return right; }
  int Wheel() const { return wheel; }
};

// Takes one typed character when one waits and answers whether its code is
// above 0; otherwise (or for a code of 0 or less) whether either button of
// the cursor (none: no click) was hit in this update.
bool AnyKeyOrClick(const Cursor* cursor);
