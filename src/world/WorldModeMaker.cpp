/*
 * Builds the game's modes on one set of shared objects, kept by reference, so those must outlive
 * this maker.
 */
#include "world/WorldModeMaker.h"

#include "world/GameWindow.h"
#include "world/levels/Level.h"
#include "world/editor/MapEditWindow.h"

std::unique_ptr<PlayMode> WorldModeMaker::MakeGameWindow() { return std::make_unique<GameWindow>(objects_); }

std::unique_ptr<ILevel> WorldModeMaker::MakeLevel() { return std::make_unique<Level>(objects_); }

std::unique_ptr<GameMode> WorldModeMaker::MakeMapEditor() { return std::make_unique<MapEditWindow>(objects_); }
