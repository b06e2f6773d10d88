/*
 * Runs a level's script programs and keeps the flags, dot and beacons around them. InitFromScript
 * loads the script and runs setinfo at once; UpdateLoading, called once per step, later runs
 * initialize, and Update runs the update program. These runs meet in RunProgram, which makes this
 * level's script the delegate's current one and limits the run by levelStatementBudget.
 */
#include "world/Level.h"

#include <algorithm>

#include "app/Log.h"
#include "bindings/ScriptCache.h"
#include "script/VM.h"
#include "world/LevelHost.h"
#include "world/LevelScriptInterface.h"

int64_t levelStatementBudget = 1000000;
LevelHost* currentLevelHost = nullptr;

Level::Level() = default;

Level::~Level() {
  if (script) {
    // The delegate is shared between levels, so it is cleared only while it still points at this
    // script; a level made current since then keeps its place.
    if (LevelDelegate::GetInstance()->current.get() == script.get()) LevelDelegate::GetInstance()->current = {};
    script->Dispose();
  }
}

void Level::SetDefaultFlags() {
  for (const char* flag : {"can_toggle_live", "can_drag", "creature_at_start", "creature_on_pause",
                           "creature_is_hatched", "creature_death", "free_camera", "egg_laying", "egg_babies",
                           "edit_brain", "edit_limbs", "file_save", "file_load", "no_creature_labels"}) {
    flags[flag] = true;
  }
}

// A flag that was never set reads false, and asking does not add it to the map.
bool Level::GetFlag(const std::string& flag) const {
  auto it = flags.find(flag);
  return it != flags.end() && it->second;
}

void Level::InitFromScript(const std::string& path) {
  // The defaults go in before setinfo runs, so they cannot overwrite what that run changes.
  SetDefaultFlags();
  if (script) script->Dispose();
  Ref<LevelScriptInterface> made(new LevelScriptInterface());
  made->Load(this, path);
  script = made;
  RunScriptEvent(kSetinfo, "");
}

void Level::RunProgram(const Ref<VMScope>& program, const char* entry) {
  if (!program) return;
  // The guard is per program, not per level: an event raised during update may still run the event
  // program, but an event raised inside that event program is refused.
  if (std::find(running_.begin(), running_.end(), program.get()) != running_.end()) {
    Log(std::string("ERROR: the level's ") + entry + " is already running; not entered again");
    return;
  }
  LevelDelegate::GetInstance()->current = script;
  ScriptRunLimits limits;
  limits.statementBudget = levelStatementBudget;
  // Holds a reference of its own, so the script outlives a run that replaces the member, and its
  // name can still be read for the log.
  Ref<LevelScriptInterface> keep = script;
  running_.push_back(program.get());
  ScriptRunResult result;
  {
    // Level scripts may come from the player's folder: a fault ends the run.
    ContainGameScriptFaults contain;
    result = RunContained(*program, limits);
  }
  running_.erase(std::find(running_.begin(), running_.end(), program.get()));
  if (!result.ok) {
    Log(std::string("ERROR: stopped the level's ") + entry + " of '" + keep->name + "': " + result.faultLine);
  }
}

void Level::RunScriptEvent(int kind, const std::string& eventName) {
  if (!script) return;
  LevelDelegate::GetInstance()->current = script;
  switch (kind) {
    case kSetinfo:
      dot = std::make_shared<LevelDot>();
      dot->level = this;
      RunProgram(script->setinfoProgram, "setinfo");
      dot->Refresh();
      break;
    case kInitialize:
      Log("ERROR: only updateloading() should call the initialize script!");
      break;
    case kUpdate:
      RunProgram(script->updateProgram, "update");
      break;
    case kEvent:
      Log("Level script event: '" + eventName + "'");
      // RunProgram passes no arguments, so the event's name travels on the script object and must
      // be set first.
      script->eventName = eventName;
      RunProgram(script->eventProgram, "event");
      break;
    default:
      break;
  }
}

void Level::UpdateLoading() {
  // Counting from 0, the third call runs initialize and the eleventh sets loaded, even when there
  // is no script or its run was stopped; later calls do nothing.
  const int32_t step = loadingStep++;
  switch (step) {
    case 0:
      Log("                            &&&&&&&&&& level load &&&&&&&&&&");
      break;
    case 2:
      Log("    ---- running level init script i.e. room creation ----");
      if (script) RunProgram(script->initializeProgram, "initialize");
      Log("    ---- finished level init script -----");
      break;
    case 10:
      loaded = true;
      break;
    default:
      break;
  }
}

void Level::Update() { RunScriptEvent(kUpdate, ""); }

void Level::DrawHud(IModeCanvas&) {}

void Level::ShowText(const std::string& text) { Log("Show: " + text); }

void Level::AddBeacon(const std::string& beaconName, const Vector2& position) {
  Log("Making beacon at " + position.ToString(false));
  beacons.push_back({beaconName, position});
}
