/*
 * Starts, advances and shuts down two module globals, the creature server client and the entry
 * helper, and hooks the sharing layer into the game through maker functions. The globals are
 * looked up again at each use, so an update or a table clear that comes before they are made does
 * nothing. The install functions keep lambdas that hold `objects` by reference, so it must outlive
 * them.
 */
#include "sharing/ShellSharingServices.h"

#include "app/Log.h"
#include "platform/http/Http.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/FileModal.h"
#include "sharing/PlayerSaveLoadHelper.h"
#include "world/CreatureSelectButton.h"
#include "world/PlayerSaveLoad.h"

ShellSharingServices::~ShellSharingServices() {
  // The client listens to every transfer: none may finish after it is gone.
  Http::Shutdown();
  ShutdownCreatureEntryHelper();
  ShutdownCreatureServer();
}

void ShellSharingServices::Init() { InitCreatureServer(objects_); }

void ShellSharingServices::CreateEntryHelper() { InitCreatureEntryHelper(objects_); }

void ShellSharingServices::UpdateEntryHelper() {
  // Refused requests complete first, so the helper can see their outcome in this same update.
  if (TheCreatureServer() != nullptr) TheCreatureServer()->DispatchRefused();
  if (TheCreatureEntryHelper() != nullptr) TheCreatureEntryHelper()->Update();
}

// No backer list ships with the game.
void ShellSharingServices::LoadBackerData() { Log("loading backer data..."); }

void ShellSharingServices::ClearRequestTable() {
  if (TheCreatureServer() != nullptr) TheCreatureServer()->ClearRequestMap();
}

void InstallPlayerSaveLoad(const SharedObjects& objects) {
  SetPlayerSaveLoadMaker(
      [&objects](GameWindow& window) { return std::make_unique<PlayerSaveLoadHelper>(window, objects); });
}

void InstallFileWindows(const SharedObjects& objects) {
  SetFileWindowMaker([&objects] { return std::make_unique<FileWindowOnMode>(objects); });
  CreatureDownloads downloads;
  // Without a client the request is null, and the lambda below then reports no request as done.
  downloads.fetch = [](const std::string& name, const std::string& pool) -> HttpRequestRef {
    return TheCreatureServer() != nullptr ? TheCreatureServer()->FetchCreature(false, name, pool) : nullptr;
  };
  downloads.isDone = [](const HttpRequestRef& request) {
    return TheCreatureServer() != nullptr && TheCreatureServer()->IsDone(request);
  };
  // The fallback needs no client, so a reason can still be given once the client is gone; it
  // leaves the pool out.
  downloads.whyNoReply = [](const HttpRequest& request, const std::string& pool) {
    return TheCreatureServer() != nullptr ? TheCreatureServer()->NoReplyDetail(request, pool)
                                          : CreatureServer::NoReplyReason(request);
  };
  SetCreatureDownloads(std::move(downloads));
}
