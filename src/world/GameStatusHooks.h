#pragma once
#include <functional>
#include <memory>

class Creature;
class GameWindow;

// The heads-up display of a game window (calorie gauge, name labels,
// creature drag tool). The workshop layer installs it; none draws nothing.
class IGameStatus {
 public:
  virtual ~IGameStatus() = default;
  // Right after the dish's update.
  virtual void Update() = 0;
  // After the workshop's drawing, before the level's HUD.
  virtual void Render() = 0;
  // The game window has a new player creature.
  virtual void NewPlayerCreature(Creature* creature) = 0;
};

using GameStatusMaker = std::function<std::unique_ptr<IGameStatus>(GameWindow& window)>;
void SetGameStatusMaker(GameStatusMaker maker);
// A maker is installed.
bool HasGameStatusMaker();
// The installed HUD for the window, or none.
std::unique_ptr<IGameStatus> MakeGameStatus(GameWindow& window);
