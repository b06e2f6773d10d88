#pragma once

// What the application asks of the creature files and the creature server.
// The sharing layer implements it; until then a null object serves.
class ICreatureServer {
 public:
  virtual ~ICreatureServer() = default;
  // Makes the server client and its tables.
  virtual void Init() = 0;
  // Makes the fetcher of the current pool's creature list (no names yet).
  virtual void CreateEntryHelper() = 0;
  // Advances the creature-list fetcher one step.
  virtual void UpdateEntryHelper() = 0;
  // Loads the backer list.
  virtual void LoadBackerData() = 0;
  // Forgets the answers to earlier requests.
  virtual void ClearRequestTable() = 0;
};
