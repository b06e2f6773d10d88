#include "world/WorldModeMaker.h"

#include "world/GameWindow.h"
#include "world/Level.h"

std::unique_ptr<PlayMode> WorldModeMaker::MakeGameWindow() { return std::make_unique<GameWindow>(); }

std::unique_ptr<ILevel> WorldModeMaker::MakeLevel() { return std::make_unique<Level>(); }
