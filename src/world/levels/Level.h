#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/services/LevelServices.h"
#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"
#include "world/levels/LevelBeacon.h"
#include "world/races/Countdown.h"
#include "world/levels/LevelBudget.h"
#include "script/memory/VMRef.h"
#include "world/map/LevelDot.h"
#include "world/races/RaceEnd.h"
#include "world/levels/TutorialPointer.h"

class LevelScriptInterface;
class VMScope;
class ZelGuiLabel;

// One playable level: its flags, its script and the state its functions
// keep. The world map makes one per dot and only runs setinfo.
class Level final : public ILevel {
 public:
  enum Entry { kSetinfo = 0, kInitialize = 1, kUpdate = 2, kEvent = 3 };

  Level();
  ~Level() override;
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  void InitFromScript(const std::string& path) override;
  void UpdateLoading() override;
  bool Loaded() const override { return loaded; }
  void Update() override;
  void DrawHud(IModeCanvas& canvas) override;
  bool GetFlag(const std::string& name) const override;
  void RunScriptEvent(const std::string& name) override { RunScriptEvent(kEvent, name); }
  void ShowText(const std::string& text) override;
  // Logs where, raises the beacon in the game's dish and keeps it.
  void AddBeacon(const std::string& beaconName, const Vector2& position);
  // Starts the race countdown, made on first use (a negative duration
  // counts as 0); a second call restarts it.
  void RunCountdown(int32_t durationMs);

  void SetDefaultFlags();
  void RunScriptEvent(int kind, const std::string& eventName);
  // Surrounds the room with four solid blocks, so nothing beyond it shows.
  void Enclose();
  // Marks the level complete (once; a second call changes nothing). A
  // lost run (a race the player did not win) shows the bar and its results
  // too, but earns no win and offers a replay.
  void Complete(const std::string& message, bool win = true);
  void Uncomplete();
  // Unlocks the world-map levels a won level names (the open map layer
  // only) and empties the autosave.
  void ApplyUnlocks();

  std::map<std::string, bool> flags;
  LevelBudget budget;  // of each run of its programs; set before InitFromScript
  Ref<LevelScriptInterface> script;
  std::shared_ptr<LevelDot> dot;
  std::string name;
  bool complete = false;
  bool won = false;  // completed at least once: the unlocks stay earned after complete is cleared
  Vector2 startPosition;
  bool startPositionSet = false;                 // set_start(x, y) or a player creature placed it
  std::map<std::string, std::string> variables;  // level variables beyond the named ones
  std::string startMarker;
  std::vector<std::unique_ptr<LevelBeacon>> beacons;  // in creation order
  std::unique_ptr<Countdown> countdown;               // made by the first RunCountdown
  RaceEnd raceEnd;
  TimerList timers;  // the script's named timers
  TutorialPointer tutorialPointer;
  int32_t loadingStep = 0;
  GuiList guiList;                             // updated and drawn in this order
  std::unique_ptr<ZelGuiLabel> numberLabel;    // the frame rate while comma or period is held
  std::unique_ptr<ZelGuiLabel> showTextLabel;  // made at loading step 1
  Timer showTextTimer;                         // hides the shown text after 5000 ms
  bool loaded = false;

 private:
  // One contained run of a program under the statement budget; a fault ends
  // that run alone, logged. A program already running is not entered again.
  void RunProgram(const Ref<VMScope>& program, const char* entry);
  void BuildLabels();
  void PlaceStart();
  std::vector<const VMScope*> running_;
  std::vector<std::string> queuedEvents_;  // raised while the event program ran
};
