#pragma once
#include <string>

class DishEngine;
class LevelHost;
class LevelScriptInterface;

// Shared by the level's world-map, room and scene functions.

// The game being played, or none with one ERROR line naming the function
// that needed it, once per level (the world map's levels have none).
LevelHost* LevelGameHost(const LevelScriptInterface& script, const std::string& function);
// The game's dish, or none with one ERROR line naming the function, once per level.
DishEngine* LevelGameDish(const LevelScriptInterface& script, const std::string& function);
