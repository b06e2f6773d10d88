#pragma once
#include <string>

class GameWindow;

// Loading of the player creature by name. Until the creature server and
// the file window exist: a creature on disc is adopted by the game window at
// the next update; one asked of the server is reported as not available.
class PlayerSaveLoadHelper {
 public:
  explicit PlayerSaveLoadHelper(GameWindow& window) : window_(window) {}

  // Asks for the creature of that name, from the server when fromServer.
  void Load(const std::string& creatureName, bool fromServer);
  // Once per update: hands a loaded creature to the game window.
  void Update();

  std::string name;  // the creature asked for last

 private:
  GameWindow& window_;
  bool pending_ = false;
};
