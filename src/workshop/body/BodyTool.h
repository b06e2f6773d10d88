#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "geometry/Vector2.h"

class BodyWindow;
class Branch;
class Creature;
class ZelCanvas;
class ZelSprite;
struct InputButton;
struct SharedObjects;

// The input every tool reads: the cursor of the game's shared objects (read
// when used) and the keyboard.
class BodyInput {
 public:
  explicit BodyInput(const SharedObjects& objects) : objects_(objects) {}

  bool Busy() const;  // a GUI element has the mouse this update
  bool LeftPressed() const;
  bool LeftDown() const;
  bool LeftReleased() const;
  bool RightPressed() const;
  static bool CtrlHeld();
  static bool DeleteHit();
  Vector2 Mouse() const;          // window pixels
  Vector2 PressPosition() const;  // where the left button went down

 private:
  const InputButton& Left() const;
  const InputButton& Right() const;

  const SharedObjects& objects_;
};

// The base of the body editor's tools. The body window updates every tool
// every update (current or not) and draws every tool every frame; only the
// current tool draws at the cursor.
class BodyTool {
 public:
  virtual ~BodyTool() = default;
  BodyTool(const BodyTool&) = delete;
  BodyTool& operator=(const BodyTool&) = delete;

  // Drops any transient state; called on every tool whenever the current
  // tool changes.
  virtual void Deactivate() = 0;
  // Sets the name and builds what the tool needs; once, by the window's load.
  virtual void Setup() = 0;
  // Every update while a player creature exists, current or not.
  virtual void Update(ZelCanvas& canvas) = 0;
  // Every frame while editing.
  virtual void Draw(ZelCanvas& canvas) = 0;
  // The current tool only, at the cursor on "hud" (and at its mirror with
  // symmetry on, `mirrored` set).
  virtual void DrawActive(ZelCanvas& canvas, int x, int y, bool mirrored) = 0;

  bool IsCurrent() const;
  // The body was edited: the workshop records one undo step.
  void MarkChanged();
  BodyWindow& GetBodyWindow() const { return window_; }
  Creature* GetPlayerCreature() const;
  // The window's current tool becomes `tool` (none allowed).
  void SetBodyTool(BodyTool* tool);
  // The mouse and keys as the tools read them.
  BodyInput Input() const;

  std::string name;

 protected:
  explicit BodyTool(BodyWindow& window) : window_(window) {}

 private:
  BodyWindow& window_;
};

// Tools keep pointers into the player creature between updates, and the
// creature can be rebuilt (undo, load, going live) or cut up (delete) in
// the meantime: every such pointer is checked by value against the current
// creature's lists before it is followed.
template <class T, class U>
bool Holds(const std::vector<T>& list, const U* item) {
  return item != nullptr && std::find(list.begin(), list.end(), item) != list.end();
}
// The branch is one of the creature's live branches.
bool IsBranchOf(const Creature* creature, const Branch* branch);

// Tints every sprite of the branches white at that alpha (a negative alpha
// is not written).
void TintBranches(const std::vector<Branch*>& branches, float alpha);
