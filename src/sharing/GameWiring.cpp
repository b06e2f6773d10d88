/*
 * Connects lower layers to the higher ones that serve them, then verifies the connections before
 * the game starts. WireGame fills the shell's service pointers, runs the installers, and sets the
 * log sinks and the caller's sound hooks. The kHooks table pairs a printable name with a probe for
 * each hook kept by its own layer; MissingHooks runs those probes and also tests the two sound
 * callbacks. CheckWiring adds the services its caller reports as left out and turns the combined
 * list into one log line and a verdict.
 */
#include "sharing/GameWiring.h"

#include "app/Log.h"
#include "app/SharedObjects.h"
#include "app/services/ShellServices.h"
#include "app/time/TimeKeeper.h"
#include "app/time/Timer.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/DishParticleEffects.h"
#include "bindings/LimbGenerator.h"
#include "bindings/ScriptBindings.h"
#include "body/CellMaker.h"
#include "body/CreatureParts.h"
#include "body/dish/DishPresentation.h"
#include "brain/cells/CellScriptRunner.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"
#include "gui/title/MainMenuWorldMap.h"
#include "platform/files/FolderPicker.h"
#include "platform/gfx/Gfx.h"
#include "platform/LoopCore.h"
#include "platform/sound/Sound.h"
#include "render/LightScripts.h"
#include "script/ScriptFault.h"
#include "sharing/ShellSharingServices.h"
#include "workshop/hud/GameStatus.h"
#include "workshop/WorkshopWindow.h"
#include "world/CreatureSelectButton.h"
#include "world/FileWindow.h"
#include "world/GameStatusHooks.h"
#include "world/GameWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/map/MapWindow.h"
#include "world/levels/LevelObjective.h"
#include "world/PlayerSaveLoad.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"

namespace {

// The probe is a plain function pointer, so the lambdas in the table capture nothing and ask the
// owning layer afresh at each call. A hook without a row here is not noticed by MissingHooks.
struct Hook {
  const char* name;
  bool (*installed)();
};

// Every upward hook, in the order WireGame sets them.
const Hook kHooks[] = {
    {"cell scripts", [] { return GetCellScriptRunner() != nullptr; }},
    {"channel scripts", [] { return GetChannelScriptRunner() != nullptr; }},
    {"synapse scripts", [] { return GetSynapseScriptRunner() != nullptr; }},
    {"light scripts", [] { return HasLightScripts(); }},
    {"cell maker", [] { return GetCellMaker() != nullptr; }},
    {"creature document", [] { return static_cast<bool>(TheCreaturePartMakers().document); }},
    {"tileset scripts", [] { return HasTilesetScriptRunner(); }},
    {"game status", [] { return HasGameStatusMaker(); }},
    {"workshop", [] { return HasGameWorkshopMaker(); }},
    {"world map", [] { return HasWorldMapMaker(); }},
    {"egg spawner", [] { return TheCreaturePartMakers().eggs != nullptr; }},
    {"dish effects", [] { return HasDishPresentationFactory(); }},
    {"player save and load", [] { return HasPlayerSaveLoadMaker(); }},
    {"file windows", [] { return HasFileWindowMaker(); }},
    {"creature downloads", [] { return HasCreatureDownloads(); }},
    {"timer text", [] { return HasMillisecondsFormatter(); }},
    {"graphics log", [] { return Gfx::HasLogSink(); }},
    {"sound log", [] { return Sound::HasLogSink(); }},
    {"folder picker log", [] { return FolderPicker::HasLogSink(); }},
    {"folder picker after-request tick", [] { return FolderPicker::HasAfterHook(); }},
    {"script log", [] { return HasScriptLogSink(); }},
};

// One sink shared by graphics, sound, the folder picker and the scripts, so their lines land in
// the same log.
void ToGamePrint(const std::string& line) { Log(line); }

}  // namespace

void WireGame(ShellServices& services, SoundHooks& sound) {
  // These three take addresses, not copies. No row in kHooks covers them: CheckWiring hears of
  // unset services only through servicesLeftOut.
  services.scripts = &InstallScriptBindings();
  services.limbGenerators = &LimbGenerators();
  services.cellGenerators = &CellGenerators();
  InstallTilesetScripts();
  InstallGameStatus();
  InstallWorkshop();
  InstallWorldMap(Shared());
  InstallEggSpawner();
  InstallDishParticleEffects(Shared());
  InstallPlayerSaveLoad(Shared());
  InstallFileWindows(Shared());
  SetMillisecondsFormatter(&FormatMilliseconds);
  Gfx::SetLogSink(&ToGamePrint);
  Sound::SetLogSink(&ToGamePrint);
  FolderPicker::SetLogSink(&ToGamePrint);
  FolderPicker::SetAfterHook([] {
    // The time keeper is looked up at each call, so the hook can be set before one exists and does
    // nothing while there is none.
    if (Shared().timeKeeper) Shared().timeKeeper->Tick();
  });
  SetScriptLogSink(&ToGamePrint);
  sound.pauseAll = [] { Sound::Get().PauseAll(); };
  sound.resumeAll = [] { Sound::Get().ResumeAll(); };
}

std::vector<std::string> MissingHooks(const SoundHooks& sound) {
  std::vector<std::string> missing;
  for (const Hook& hook : kHooks) {
    if (!hook.installed()) missing.push_back(hook.name);
  }
  // The sound callbacks live in the caller's struct rather than in a layer, so the table's
  // argument-free probes cannot reach them.
  if (!sound.pauseAll) missing.push_back("sound pause");
  if (!sound.resumeAll) missing.push_back("sound resume");
  return missing;
}

bool CheckWiring(const SoundHooks& sound, const std::vector<std::string>& servicesLeftOut) {
  std::vector<std::string> missing = MissingHooks(sound);
  missing.insert(missing.end(), servicesLeftOut.begin(), servicesLeftOut.end());
  if (missing.empty()) return true;
  std::string names;
  // The separator is chosen before the append, so the first name gets none: "world map" and "sound
  // pause" become "world map, sound pause".
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  Log("ERROR: the game cannot start without these hooks and services: " + names);
  return false;
}
