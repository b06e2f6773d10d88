#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/time/Timer.h"
#include "sharing/CreatureServer.h"

struct SharedObjects;

// The creature names of the current pool: a small state machine, one step
// per update, that asks the creature server for the pool's object list,
// waits for it with a time-out of its own and keeps the names it holds.
// Names that break the creature-name rule are dropped, so what it lists can
// become a request or a file name.
class CreatureEntryHelper {
 public:
  enum State { kIdle = 0, kWaiting = 1, kReceived = 2, kFailed = 3 };

  static constexpr int32_t kTimeOutMs = 10000;
  static constexpr size_t kMaxNames = 5000;

  // Fetches the pool the settings in `objects` name when a fetch starts.
  explicit CreatureEntryHelper(const SharedObjects& objects) : objects_(objects) {}

  // One step; after the update has dispatched finished transfers.
  void Update();
  // Reads a list reply into the names: state 2, or 3 for a reply that is
  // not a listing.
  void ParseList(const std::string& text);
  // The next update starts a new fetch (for the pool set then); the names
  // stay until it starts.
  void Reset();

  bool Waiting() const { return state == kWaiting; }
  bool Received() const { return state == kReceived; }
  bool Failed() const { return state == kFailed; }

  int state = kIdle;
  std::vector<std::string> names;  // in reply order
  HttpRequestRef request;          // the current fetch
  std::optional<Timer> timer;      // its time-out

 private:
  const SharedObjects& objects_;
  std::string pool_;  // the pool of the current fetch
};

// The one fetcher, made by InitCreatureEntryHelper and owned by the AppState
// current then; none before and after it goes.
CreatureEntryHelper* TheCreatureEntryHelper();
// Makes the fetcher (idle, no names): TheCreatureEntryHelper() from now on.
void InitCreatureEntryHelper(const SharedObjects& objects);
// Drops it.
void ShutdownCreatureEntryHelper();
