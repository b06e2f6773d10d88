/*
 * Lets a level run without the game around it, and builds the script text such a level is made
 * from. What the level asks is answered from plain public fields, and what it sets is written back
 * to them, so a test fills the fields, runs the level and reads the fields afterwards. Calls that
 * give nothing back leave a list or a count instead.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/levels/LevelHost.h"
#include "world/rooms/Room.h"

// The game a level script plays in, as the tests set it up: a dish when
// given one, the rooms it was handed, the player creature it was told of.
class FakeLevelHost final : public LevelHost {
 public:
  bool IsLive() const override { return live; }
  void SetLive(bool on) override {
    // Recorded even when the state does not change, so a repeated call can be told from a single
    // one.
    liveCalls.push_back(on);
    live = on;
  }
  bool HasPlayerCreature() const override { return hasCreature; }
  Vector2 PlayerPosition() const override { return position; }
  float PlayerCalories() const override { return calories; }
  void SetPlayerCalories(float value) override { calories = value; }
  bool HasDish() const override { return hasDish; }
  float Gravity() const override { return gravity; }
  void SetGravity(float value) override { gravity = value; }
  bool WaveForce() const override { return waveForce; }
  void SetWaveForce(bool on) override { waveForce = on; }
  float MaximumZoom() const override { return zoom; }
  void SetMaximumZoom(float value) override { zoom = value; }
  void SetLineFolder(const std::string& folder) override { lineFolder = folder; }
  DishEngine* Dish() override { return dish; }
  RoomServices LevelRoomServices() const override { return services; }
  // Ownership passes to the host, so a kept room lives until the host goes or a test clears the
  // list.
  void KeepRoom(std::unique_ptr<Room> room) override { rooms.push_back(std::move(room)); }
  void SetPlayerCreature(Creature* creature) override { player = creature; }
  void CameraFollows(const std::vector<b2Body*>& bodies) override {
    followed = bodies;
    ++cameraCalls;
  }
  void HidePatternWindow() override { ++patternWindowHidden; }
  // hasCreature decides first: with it false the answer is null even after SetPlayerCreature was
  // given a creature.
  Creature* PlayerCreature() override { return hasCreature ? player : nullptr; }
  std::string ContestantChoice(const std::string& key) const override {
    // A lookup that adds nothing to the map; an unknown key reads the same as one stored with an
    // empty choice.
    auto found = contestants.find(key);
    return found == contestants.end() ? "" : found->second;
  }

  bool live = false, hasCreature = true, hasDish = true, waveForce = false;
  std::vector<bool> liveCalls;
  Vector2 position{120.0f, 80.0f};
  float calories = 70.0f, gravity = -2.0f, zoom = 1.5f;
  std::string lineFolder;
  DishEngine* dish = nullptr;
  RoomServices services;
  std::vector<std::unique_ptr<Room>> rooms;  // every room kept, the dish's last
  Creature* player = nullptr;
  std::vector<b2Body*> followed;  // what the camera was last told to follow
  int cameraCalls = 0;
  int patternWindowHidden = 0;
  std::map<std::string, std::string> contestants;
};

// A level whose entries run the given bodies.
inline std::string LevelText(const std::string& setinfo, const std::string& update = "", const std::string& event = "",
                             const std::string& initialize = "") {
  // The bodies are pasted in as they are, so each must be whole statements with their own
  // semicolons. Mind the argument order: initialize comes last here although its function stands
  // second in the text.
  return "var level = registerlevel();\n"
         "setinfo = func() {" +
         setinfo +
         "};\n"
         "initialize = func() {" +
         initialize +
         "};\n"
         "update = func() {" +
         update +
         "};\n"
         "event = func() {" +
         event + "};\n";
}
