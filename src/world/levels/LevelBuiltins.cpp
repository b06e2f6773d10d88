#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"

LevelHost* LevelGameHost(const LevelScriptInterface& script, const std::string& function) {
  LevelHost* host = script.Reads().host;
  // A level played without a game (the map's) asks every frame: said once.
  if (host == nullptr) script.SayRefusalOnce("ERROR: level." + function + " needs a game being played");
  return host;
}

DishEngine* LevelGameDish(const LevelScriptInterface& script, const std::string& function) {
  LevelHost* host = script.Reads().host;
  if (host == nullptr || host->Dish() == nullptr) {
    script.SayRefusalOnce("ERROR: level." + function + " needs the game's dish");
    return nullptr;
  }
  return host->Dish();
}
