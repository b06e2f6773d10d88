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
#include "world/levels/LevelReads.h"
#include "world/levels/SaidOnce.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptCosts.h"
#include "script/memory/VMRef.h"
#include "world/map/LevelDot.h"
#include "world/races/RaceEnd.h"
#include "world/levels/TutorialPointer.h"

class DishEngine;
class LevelScriptInterface;
class VMScope;
class ZelGuiLabel;

// A level script's named timers, found by name.
using LevelTimers = std::map<std::string, Timer>;
// The timer of that name, or none.
Timer* FindTimer(LevelTimers& timers, const std::string& name);
// A started timer of that name; none (and no message) when there is one.
Timer* CreateNamedTimer(int32_t duration, LevelTimers& timers, const std::string& name);

// One playable level: its flags, its script and the state its functions
// keep. The world map makes one per dot and only runs setinfo.
class Level final : public ILevel {
 public:
  enum Entry { kSetinfo = 0, kInitialize = 1, kUpdate = 2, kEvent = 3 };

  explicit Level(LevelReads reads);
  explicit Level(const SharedObjects& objects) : Level(LevelReads{.objects = objects}) {}
  ~Level() override;
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  void InitFromScript(const std::string& path) override;
  void UpdateLoading() override;
  bool Loaded() const override { return loaded_; }
  void Update() override;
  void DrawHud(IModeCanvas& canvas) override;
  // The tutorial ring on "tooltips", above the rest of the HUD; drawn before
  // the tooltips so the ringed button's own tooltip stays readable.
  void DrawTutorialPointer(IModeCanvas& canvas) override;
  bool GetFlag(const std::string& name) const override;
  void RunScriptEvent(const std::string& name) override { RunScriptEvent(kEvent, name); }
  void ShowText(const std::string& text) override;
  // Logs where, raises the beacon in the game's dish and keeps it.
  void AddBeacon(const std::string& beaconName, const Vector2& position);
  // Starts the race countdown, made on first use (a negative duration
  // counts as 0); a second call restarts it.
  void RunCountdown(int32_t durationMs);
  // Ends a running countdown at once (going back to editing).
  void StopCountdown() {
    if (countdown_) countdown_->Stop();
  }
  // The beacons AddBeacon raised, in creation order.
  const std::vector<std::unique_ptr<LevelBeacon>>& Beacons() const { return beacons_; }
  // The race countdown, or nullptr before the first RunCountdown.
  Countdown* GetCountdown() const { return countdown_.get(); }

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
  // The unlocks alone, when the game ends inside the level: the autosave
  // stays, so that the next start brings the design back.
  void KeepUnlocksAtExit() override;

  // What the level keeps, against budget.kept; made by InitFromScript.
  ScriptAllowance* Allowance() const { return allowance_.get(); }
  // Counts what a call makes the game keep for the level for as long as
  // the level lives; false, counting nothing, past the allowance.
  bool Keep(int64_t bytes);
  // The same for what one slot keeps (the objective, the shown text, ...):
  // the bytes counted for the slot before are given back first. False, the
  // slot's count unchanged, past the allowance.
  bool KeepInSlot(const std::string& slot, int64_t bytes);
  // Gives back what Keep counted, once the game lets go of it.
  void GiveBack(int64_t bytes);
  // What Keep counted for an egg or creature the level put in the dish
  // under that id stays counted while a live egg or creature of the id is
  // there (a hatchling takes its egg's id), and is given back once none is
  // (GiveBackGone), so a level that adds and removes them goes on.
  void KeepWhileInDish(int id, int64_t bytes);
  void GiveBackGone(const DishEngine& dish);

  // Complete until Uncomplete; the win stays earned after that.
  bool IsComplete() const { return complete_; }
  // Completed as a win at least once: the unlocks stay earned.
  bool Won() const { return won_; }
  // Where the player creature starts. Set by the script (set_start, a player
  // creature placed), it is kept; otherwise the start marker or the room's
  // middle decides when the level is placed. One outside the room, or a
  // marker the room lacks, becomes the open water nearest it.
  const Vector2& StartPosition() const { return startPosition_; }
  void SetStartPosition(const Vector2& position);
  // The load stages run so far.
  int32_t LoadingStep() const { return loadingStep_; }
  // The frame rate while comma or period is held, and the text of
  // ShowText; made at loading step 1.
  ZelGuiLabel* NumberLabel() const { return numberLabel_.get(); }
  ZelGuiLabel* ShowTextLabel() const { return showTextLabel_.get(); }

  std::map<std::string, bool> flags;
  LevelBudget budget;  // of each run of its programs; set before InitFromScript
  Ref<LevelScriptInterface> script;
  std::shared_ptr<LevelDot> dot;
  std::string name;
  std::map<std::string, std::string> variables;  // level variables beyond the named ones
  std::string startMarker;
  RaceEnd raceEnd;
  LevelTimers timers;
  TutorialPointer tutorialPointer;
  GuiList guiList;  // updated and drawn in this order

 private:
  // One contained run of a program under the statement budget; a fault ends
  // that run alone, logged. A program already running is not entered again.
  void RunProgram(const Ref<VMScope>& program, const char* entry);
  // Logs a fault that ended a run of the entry, unless the entry has had
  // the same fault before.
  void ReportFault(const std::string& entry, const std::string& scriptName, const std::string& line);
  void BuildLabels();
  void PlaceStart();
  bool complete_ = false;
  bool won_ = false;
  Vector2 startPosition_;
  bool startPositionSet_ = false;
  int32_t loadingStep_ = 0;
  std::unique_ptr<ZelGuiLabel> numberLabel_;
  std::unique_ptr<ZelGuiLabel> showTextLabel_;
  Timer showTextTimer_;  // hides the shown text after 5000 ms
  bool loaded_ = false;
  std::vector<const VMScope*> running_;
  // Lines the language's print may still write, over the level's life, as
  // for a stranger's script: the game print (level.print) is the level's own.
  int64_t printsLeft_ = ScriptCosts::kMostPrintedLines;
  bool printsSpentSaid_ = false;                // said once that they are spent
  std::map<std::string, SaidOnce> faultsSaid_;  // fault lines logged, by entry
  std::vector<std::string> queuedEvents_;       // raised while the event program ran
  std::vector<std::unique_ptr<LevelBeacon>> beacons_;
  std::unique_ptr<Countdown> countdown_;
  LevelReads reads_;  // handed on to its script, its dot and its pointer
  std::unique_ptr<ScriptAllowance> allowance_;
  std::map<std::string, int64_t> keptInSlots_;  // bytes counted for each slot
  std::map<int, int64_t> keptInDish_;           // bytes counted for each id of the dish
};
