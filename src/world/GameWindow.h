#pragma once
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sound/EnviroSound.h"
#include "app/ModeKinds.h"
#include "app/SharedObjects.h"
#include "world/rooms/RoomServices.h"
#include "world/levels/LevelHost.h"

class ContestantModal;
class Creature;
class DishEngine;
class IGameStatus;
class IGameWorkshop;
class Level;
class ModalOnMode;
class ModeShaderManager;
class IPlayerSaveLoad;
class Room;
class ZelCanvas;
class ZelParticleManager;

// The play mode: a level played in one room, switching between editing the
// player's creature in the workshop (the world blurred behind it) and live
// play (the creature handed to the simulation). Loads in eleven steps, one
// per update; on ending it lets go of the room's sounds and the cached
// level texts.
class GameWindow final : public PlayMode, public LevelHost {
 public:
  // Reads the game's shared objects it is handed each time it uses one: the
  // settings (the player's named creature), the clock (its loading marks),
  // the application (whether a mode waits below it); hands them on to its
  // dish and its workshop.
  explicit GameWindow(const SharedObjects& objects);
  ~GameWindow() override;

  // GameMode.
  void OnResize(float width, float height) override;
  void Build() override;
  void Update() override;
  void End() override;
  void UpdateLoading() override;
  void Render() override;
  // PlayMode: the level's unlocks, then a recording in progress.
  void KeepAtExit() override;

  // Goes live or back to editing (only where the level allows toggling).
  void SetLive(bool newLive) override;
  // SetLive(!live) on the current game window of `objects`.
  static void ToggleLive(const SharedObjects& objects);
  // A new creature with only its core becomes the player creature.
  void SpawnPlayerCreature();
  // A creature built from its document takes the place of the player
  // creature. Built first: when the document makes none (the reader says
  // why), the player creature stays and the result is false.
  bool AdoptPlayerCreature(const nlohmann::ordered_json& document);
  // The same, the creature keeping the document itself (a large one is not copied).
  bool AdoptPlayerCreature(nlohmann::ordered_json&& document);
  // Makes a creature of the dish the player creature.
  void SetPlayerCreature(Creature* creature) override;
  // Removes the player creature with gibs, dust and a sound.
  void RemovePlayerCreature();
  // Asks whether to leave the play mode; the question warns when the
  // design would be lost with the autosave.
  void ShowExitPrompt();
  // Escape in the body view: a live run stops (where the level allows it)
  // unless the level is complete; otherwise the exit question.
  void StopLiveOrAskToLeave();
  // The level script's leave: ends the mode at once, or asks first while
  // the design has changes that leaving would lose.
  void Leave() override;
  // The design in force is the one saved or loaded last (nothing to lose).
  void MarkDesignKept();
  void MarkDesignKept(const nlohmann::ordered_json& design);
  // The design in force differs from the one saved or loaded last.
  bool DesignUnsaved() const;

  // The level as the world's level; none for another kind.
  Level* PlayedLevel() const;
  // The game canvas under the mode's canvas; none for canvases that do not draw.
  ZelCanvas* Zel() const;
  // Keeps a room just built into the dish while the dish holds it (the
  // room kept before is let go of); its items settle before play.
  void KeepRoom(std::unique_ptr<Room> built) override;
  // What a room built into the dish draws into and plays through.
  RoomServices LevelRoomServices() const override;
  // The player creature while it is in the dish and not removed.
  Creature* Player() const;
  // The voice lines played so far may play again (a new level).
  void ForgetPlayedLines();
  // The game's shared objects it was handed.
  const SharedObjects& Objects() const { return objects_; }

  // LevelHost.
  bool IsLive() const override { return live; }
  bool HasPlayerCreature() const override { return Player() != nullptr; }
  Vector2 PlayerPosition() const override;
  float PlayerCalories() const override;
  void SetPlayerCalories(float calories) override;
  bool HasDish() const override { return dish != nullptr; }
  float Gravity() const override;
  void SetGravity(float vertical) override;
  bool WaveForce() const override;
  void SetWaveForce(bool on) override;
  float MaximumZoom() const override;
  void SetMaximumZoom(float zoom) override;
  void SetLineFolder(const std::string& folder) override;
  DishEngine* Dish() override { return dish.get(); }
  void CameraFollows(const std::vector<b2Body*>& bodies) override;
  std::string ContestantChoice(const std::string& key) const override;
  // Opens the race chooser (built on first use) as the active modal.
  void OpenContestantModal() override;
  Creature* PlayerCreature() override { return Player(); }
  IGameWorkshop* Workshop() override { return workshop.get(); }
  LineController* Lines() override;
  void HidePatternWindow() override;

  bool live = false;
  std::unique_ptr<DishEngine> dish;         // made in loading step 4
  std::unique_ptr<IGameWorkshop> workshop;  // made in loading step 2
  std::unique_ptr<IGameStatus> status;      // the HUD, when one is installed
  Creature* playerCreature = nullptr;       // owned by the dish
  std::unique_ptr<IPlayerSaveLoad> saveLoad;
  std::unique_ptr<ZelParticleManager> particles;
  std::unique_ptr<ModeShaderManager> shaders;
  std::unique_ptr<Room> room;                        // the room the dish holds
  std::unique_ptr<EnviroSoundController> sounds;     // the room's environment sounds
  float waveStrengthOn = 10.0f;                      // the wave push while enabled
  std::unique_ptr<ContestantModal> contestantModal;  // the race chooser, once opened
  std::unique_ptr<ModalOnMode> contestantModalOnMode;

 private:
  // The named creature is being loaded (from disc or the server): a load
  // that ends without a creature leaves the usual one.
  bool namedLoadFallback_ = false;

  void SetUpPlayerCreature();
  void KeepFailedAutosave();
  void Settle();
  void GoLive();
  void BackToEditing();
  // The creature made in the dish: placed at the start, kept, made the player's.
  void TakePlayerCreature(std::unique_ptr<Creature> creature);
  void FollowPlayer(Creature* creature);

  std::optional<nlohmann::ordered_json> keptDesign_;      // saved or loaded last; none: never
  std::optional<nlohmann::ordered_json> restoredDesign_;  // adopted from the autosave at the start
  const SharedObjects& objects_;
};

// The game window being played (the application's current one), or none.
GameWindow* CurrentGameWindow(const SharedObjects& objects);
// Its dish, or none.
DishEngine* CurrentDish(const SharedObjects& objects);
