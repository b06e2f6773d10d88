#pragma once
#include "app/ModeKinds.h"
#include "app/SharedObjects.h"

// The mode maker of the played game: the real game window, level and room
// editor; the menu from the maker it wraps. What it makes is handed the
// game's shared objects it was handed.
class WorldModeMaker : public IModeMaker {
 public:
  WorldModeMaker(IModeMaker* others, const SharedObjects& objects) : others_(others), objects_(objects) {}
  std::unique_ptr<MainMenuMode> MakeMainMenu() override { return others_->MakeMainMenu(); }
  std::unique_ptr<PlayMode> MakeGameWindow() override;
  std::unique_ptr<ILevel> MakeLevel() override;
  std::unique_ptr<GameMode> MakeMapEditor() override;

 private:
  IModeMaker* others_;
  const SharedObjects& objects_;
};
