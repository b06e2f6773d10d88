#include "app/Log.h"
#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/WorldObjects.h"

LevelHost* LevelGameHost(const std::string& function) {
  if (World().levelHost == nullptr) Log("ERROR: level." + function + " needs a game being played");
  return World().levelHost;
}

DishEngine* LevelGameDish(const std::string& function) {
  if (World().levelHost == nullptr || World().levelHost->Dish() == nullptr) {
    Log("ERROR: level." + function + " needs the game's dish");
    return nullptr;
  }
  return World().levelHost->Dish();
}
