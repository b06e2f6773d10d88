#pragma once
#include <memory>
#include <string>

#include "app/GameMode.h"
#include "app/services/LevelServices.h"

// The main menu as the application drives it. The real menu (with its
// world map) derives from this; until it exists a null object serves.
class MainMenuMode : public GameMode {
 public:
  static constexpr int kPromptWorldMap = 3;  // the world map with BACK
  static constexpr int kPromptLoading = 6;   // "( Loading, please wait... )"

  // Switches the menu's prompt (nothing when it already shows that state).
  virtual void ShowPrompt(int state) = 0;
  // The prompt shown now.
  virtual int PromptState() const = 0;
  // Sets the status label under the menu.
  virtual void SetStatus(const std::string& text) = 0;
};

// The play mode: a level in the workshop and the room. The real game window
// derives from this.
class PlayMode : public GameMode {
 public:
  std::unique_ptr<ILevel> level;  // set by the application right after Start

  // The process is about to end without the mode's end or its destructor
  // (a quit): what must not be lost is written now, the level's unlocks
  // first (a won level's next level must not be lost).
  virtual void KeepAtExit() {
    if (level) level->KeepUnlocksAtExit();
  }
};

// Makes the modes and levels the application starts.
class IModeMaker {
 public:
  virtual ~IModeMaker() = default;
  virtual std::unique_ptr<MainMenuMode> MakeMainMenu() = 0;
  virtual std::unique_ptr<PlayMode> MakeGameWindow() = 0;
  virtual std::unique_ptr<ILevel> MakeLevel() = 0;
  virtual std::unique_ptr<GameMode> MakeMapEditor() = 0;
};
