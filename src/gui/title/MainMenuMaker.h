#pragma once
#include "app/ModeKinds.h"

// The mode maker the game installs: the real main menu, and every other mode
// and the levels from the maker it wraps (null objects until those exist).
class MainMenuMaker : public IModeMaker {
 public:
  explicit MainMenuMaker(IModeMaker* others) : others_(others) {}
  std::unique_ptr<MainMenuMode> MakeMainMenu() override;
  std::unique_ptr<PlayMode> MakeGameWindow() override { return others_->MakeGameWindow(); }
  std::unique_ptr<ILevel> MakeLevel() override { return others_->MakeLevel(); }
  std::unique_ptr<GameMode> MakeMapEditor() override { return others_->MakeMapEditor(); }

 private:
  IModeMaker* others_;
};
