#pragma once
#include "app/services/SharingServices.h"

// The application's creature server services: the client and the list
// fetcher as module globals, advanced once per update.
class ShellSharingServices final : public ICreatureServer {
 public:
  // Ends every transfer, then drops the fetcher and the client.
  ~ShellSharingServices() override;

  void Init() override;
  void CreateEntryHelper() override;
  // Completes refused requests (as the client's dispatch, just before),
  // then advances the list fetcher.
  void UpdateEntryHelper() override;
  void LoadBackerData() override;
  void ClearRequestTable() override;
};

// The game window keeps the player creature through the sharing layer's
// save and load helper from now on.
void InstallPlayerSaveLoad();

// The game's file windows are the creature file window from now on, and
// select buttons download through the creature server.
void InstallFileWindows();
