#pragma once
#include "app/ModeKinds.h"

// The mode maker of the played game: the real game window, level and room
// editor; the menu from the maker it wraps.
class WorldModeMaker : public IModeMaker {
 public:
  explicit WorldModeMaker(IModeMaker* others) : others_(others) {}
  std::unique_ptr<MainMenuMode> MakeMainMenu() override { return others_->MakeMainMenu(); }
  std::unique_ptr<PlayMode> MakeGameWindow() override;
  std::unique_ptr<ILevel> MakeLevel() override;
  std::unique_ptr<GameMode> MakeMapEditor() override;

 private:
  IModeMaker* others_;
};
