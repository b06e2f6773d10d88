#pragma once
#include <string>

#include "geometry/Vector2.h"

// What a level's script reaches of the game being played: the live flag,
// the player creature, the dish's physics and camera, the voice lines. The
// game window implements it; none while no game is played (the world map's
// levels), and then the level variables that need it read 0.
class LevelHost {
 public:
  virtual ~LevelHost() = default;
  virtual bool IsLive() const = 0;
  virtual void SetLive(bool live) = 0;
  // False when there is no player creature (the two below then do nothing).
  virtual bool HasPlayerCreature() const = 0;
  virtual Vector2 PlayerPosition() const = 0;
  virtual float PlayerCalories() const = 0;
  virtual void SetPlayerCalories(float calories) = 0;
  // False when there is no dish yet; the dish values then read 0.
  virtual bool HasDish() const = 0;
  virtual float Gravity() const = 0;
  virtual void SetGravity(float vertical) = 0;
  virtual bool WaveForce() const = 0;
  virtual void SetWaveForce(bool on) = 0;
  virtual float MaximumZoom() const = 0;
  virtual void SetMaximumZoom(float zoom) = 0;
  virtual void SetLineFolder(const std::string& folder) = 0;
};

// The game being played, set by the game window while it runs; none else.
extern LevelHost* currentLevelHost;
