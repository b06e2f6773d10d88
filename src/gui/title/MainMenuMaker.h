#pragma once
#include "app/ModeKinds.h"

struct SharedObjects;

// The mode maker the game installs: the real main menu, and every other mode
// and the levels from the maker it wraps (null objects until those exist).
class MainMenuMaker : public IModeMaker {
 public:
  // The main menu works over `objects`.
  MainMenuMaker(IModeMaker* others, SharedObjects& objects) : others_(others), objects_(objects) {}
  std::unique_ptr<MainMenuMode> MakeMainMenu() override;
  std::unique_ptr<PlayMode> MakeGameWindow() override { return others_->MakeGameWindow(); }
  std::unique_ptr<ILevel> MakeLevel() override { return others_->MakeLevel(); }
  std::unique_ptr<GameMode> MakeMapEditor() override { return others_->MakeMapEditor(); }

 private:
  IModeMaker* others_;
  SharedObjects& objects_;
};
