#pragma once
#include <string>

class IModeCanvas;

// One playable level, as the application and the play mode use it. The
// world layer implements it; until then a null object serves.
class ILevel {
 public:
  virtual ~ILevel() = default;
  // Sets the default flags, loads the level script at that path and runs
  // its information event.
  virtual void InitFromScript(const std::string& path) = 0;
  // One loading step; Loaded() once done.
  virtual void UpdateLoading() = 0;
  virtual bool Loaded() const = 0;
  // The level's work per update and its heads-up drawing per render.
  virtual void Update() = 0;
  virtual void DrawHud(IModeCanvas& canvas) = 0;
  // Its tutorial ring, drawn before the tooltips so they cover it (none by default).
  virtual void DrawTutorialPointer(IModeCanvas&) {}
  // A named level flag, false when absent.
  virtual bool GetFlag(const std::string& name) const = 0;
  // Runs the level script's handler of that event ("live", "edit", ...).
  virtual void RunScriptEvent(const std::string& name) = 0;
  // Shows the text in the level's heads-up label (and prints "Show: " text).
  virtual void ShowText(const std::string& text) = 0;
  // Keeps the unlocks a win has earned, as leaving the level would: the
  // game is about to end with the level still open.
  virtual void KeepUnlocksAtExit() = 0;
};
