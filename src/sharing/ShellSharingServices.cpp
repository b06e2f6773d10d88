#include "sharing/ShellSharingServices.h"

#include "app/Log.h"
#include "platform/http/Http.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/PlayerSaveLoadHelper.h"
#include "world/PlayerSaveLoad.h"

ShellSharingServices::~ShellSharingServices() {
  // The client listens to every transfer: none may finish after it is gone.
  Http::Shutdown();
  ShutdownCreatureEntryHelper();
  ShutdownCreatureServer();
}

void ShellSharingServices::Init() { InitCreatureServer(); }

void ShellSharingServices::CreateEntryHelper() { InitCreatureEntryHelper(); }

void ShellSharingServices::UpdateEntryHelper() {
  if (creatureServer != nullptr) creatureServer->DispatchRefused();
  if (creatureEntryHelper != nullptr) creatureEntryHelper->Update();
}

// No backer list ships with the game.
void ShellSharingServices::LoadBackerData() { Log("loading backer data..."); }

void ShellSharingServices::ClearRequestTable() {
  if (creatureServer != nullptr) creatureServer->ClearRequestMap();
}

void InstallPlayerSaveLoad() {
  SetPlayerSaveLoadMaker([](GameWindow& window) { return std::make_unique<PlayerSaveLoadHelper>(window); });
}
