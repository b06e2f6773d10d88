#pragma once
#include "app/services/SharingServices.h"

struct SharedObjects;

// The application's creature server services: the client and the list
// fetcher as module globals, advanced once per update.
class ShellSharingServices final : public ICreatureServer {
 public:
  // The client and the fetcher read the settings of `objects`.
  explicit ShellSharingServices(const SharedObjects& objects) : objects_(objects) {}
  // Ends every transfer, then drops the fetcher and the client.
  ~ShellSharingServices() override;

  void Init() override;
  void CreateEntryHelper() override;
  // Completes refused requests (as the client's dispatch, just before),
  // then advances the list fetcher.
  void UpdateEntryHelper() override;
  void LoadBackerData() override;
  void ClearRequestTable() override;

 private:
  const SharedObjects& objects_;
};

// The game window keeps the player creature through the sharing layer's
// save and load helper from now on, over the settings of `objects`.
void InstallPlayerSaveLoad(const SharedObjects& objects);

// The game's file windows are the creature file window from now on, and
// select buttons download through the creature server; the windows read
// the settings and the application of `objects`.
void InstallFileWindows(const SharedObjects& objects);
