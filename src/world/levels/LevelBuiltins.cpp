#include "app/Log.h"
#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"

LevelHost* LevelGameHost(const std::string& function) {
  if (currentLevelHost == nullptr) Log("ERROR: level." + function + " needs a game being played");
  return currentLevelHost;
}

DishEngine* LevelGameDish(const std::string& function) {
  if (currentLevelHost == nullptr || currentLevelHost->Dish() == nullptr) {
    Log("ERROR: level." + function + " needs the game's dish");
    return nullptr;
  }
  return currentLevelHost->Dish();
}
