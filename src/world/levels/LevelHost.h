#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "world/rooms/RoomServices.h"

class Creature;
class DishEngine;
class IGameWorkshop;
class LineController;
class IGameWorkshop;
class Room;
class b2Body;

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

  // For the room and scene functions. The defaults stand for a game
  // without these parts: they give none and do nothing. A host that gives
  // a dish keeps the rooms built into it.

  // The dish rooms are built into and creatures placed in (its canvas,
  // camera, creatures and items); none before it is made.
  virtual DishEngine* Dish() { return nullptr; }
  // What a room built into the dish draws into and plays through.
  virtual RoomServices LevelRoomServices() const { return {}; }
  // Keeps a room just built into the dish (the dish's current room) for as
  // long as the dish holds it; a room kept before is let go.
  virtual void KeepRoom(std::unique_ptr<Room> room) { (void)room; }
  // The creature (already in the dish) becomes the player's.
  virtual void SetPlayerCreature(Creature* creature) { (void)creature; }
  // The dish camera follows exactly these bodies from now on.
  virtual void CameraFollows(const std::vector<b2Body*>& bodies) { (void)bodies; }
  // Hides the navigation menu's pattern window at once.
  virtual void HidePatternWindow() {}
  // The contestant chooser's result under the key ("contestant0",
  // "contestantjson0", ...); "" when it has none or has not closed.
  virtual std::string ContestantChoice(const std::string& key) const {
    (void)key;
    return "";
  }
  // Opens the race contestant chooser.
  virtual void OpenContestantModal() {}
  // Leaves the game for the screen it was started from.
  virtual void Leave() {}
  // The player creature while it is in the dish, else none.
  virtual Creature* PlayerCreature() { return nullptr; }
  // The creature workshop once made, else none.
  virtual IGameWorkshop* Workshop() { return nullptr; }
  // The voice-line controller, or none.
  virtual LineController* Lines() { return nullptr; }
};
