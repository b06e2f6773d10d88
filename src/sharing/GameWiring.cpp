#include "sharing/GameWiring.h"

#include "app/Log.h"
#include "app/ShellServices.h"
#include "app/Timer.h"
#include "bindings/CellGenerators.h"
#include "bindings/DishParticleEffects.h"
#include "bindings/LimbGenerators.h"
#include "bindings/ScriptBindings.h"
#include "body/CellMaker.h"
#include "body/CreatureParts.h"
#include "body/DishPresentation.h"
#include "brain/CellScriptRunner.h"
#include "brain/IonChannel.h"
#include "brain/Synapse.h"
#include "gui/MainMenuWorldMap.h"
#include "render/LightScripts.h"
#include "sharing/ShellSharingServices.h"
#include "workshop/GameStatusHud.h"
#include "workshop/WorkshopWindow.h"
#include "world/CreatureSelectButton.h"
#include "world/FileWindow.h"
#include "world/GameStatusHooks.h"
#include "world/GameWorkshop.h"
#include "world/ItemTypes.h"
#include "world/MapWindow.h"
#include "world/ObjectiveBox.h"
#include "world/PlayerSaveLoad.h"
#include "world/Tileset.h"
#include "world/TilesetScripts.h"

namespace {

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
};

}  // namespace

void WireGame(ShellServices& services) {
  services.scripts = &InstallScriptBindings();
  services.limbGenerators = &LimbGenerators();
  services.cellGenerators = &CellGenerators();
  InstallTilesetScripts();
  InstallGameStatus();
  InstallWorkshop();
  InstallWorldMap();
  InstallEggSpawner();
  InstallDishParticleEffects();
  InstallPlayerSaveLoad();
  InstallFileWindows();
  SetMillisecondsFormatter(&FormatMilliseconds);
}

std::vector<std::string> MissingHooks() {
  std::vector<std::string> missing;
  for (const Hook& hook : kHooks) {
    if (!hook.installed()) missing.push_back(hook.name);
  }
  return missing;
}

bool CheckWiring(const std::vector<std::string>& servicesLeftOut) {
  std::vector<std::string> missing = MissingHooks();
  missing.insert(missing.end(), servicesLeftOut.begin(), servicesLeftOut.end());
  if (missing.empty()) return true;
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  Log("ERROR: the game cannot start without these hooks and services: " + names);
  return false;
}
