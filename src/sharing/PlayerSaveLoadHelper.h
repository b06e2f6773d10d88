#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sharing/CreatureServer.h"
#include "world/PlayerSaveLoad.h"

struct SharedObjects;

// Moves the player creature between the game and its stored forms: a file
// under "creatures/" (the player's own in the user data, the game's own
// read-only in the game data) or an object in the current server pool (the
// "pool" setting). A loaded document is built first and takes the player
// creature's place only when it makes a creature.
class PlayerSaveLoadHelper final : public IPlayerSaveLoad {
 public:
  // Server requests go to the pool the settings in `objects` name at the time.
  PlayerSaveLoadHelper(GameWindow& window, const SharedObjects& objects) : window_(window), objects_(objects) {}

  std::shared_ptr<HttpRequest> Save(const std::string& name, bool remote) override;
  void Load(const std::string& name, bool remote) override;
  std::shared_ptr<HttpRequest> Delete(const std::string& name, bool remote) override;
  void Update() override;
  void SetPendingCreature(std::optional<nlohmann::ordered_json> creature) override;
  const std::string& LoadName() const override { return loadName; }
  bool LoadPending() const override { return !pendingServerLoads.empty() || (pendingCreature && pendingLoaded); }

  // Text that begins with "[" becomes the pending creature when it is a
  // JSON array; any other text (none, a server's error page, broken JSON)
  // is a failed load, said on the HUD and in an ERROR line.
  void ParseCreatureJson(const std::string& text);

  std::string loadName;                                   // of the most recent load request
  std::optional<nlohmann::ordered_json> pendingCreature;  // adopted at the next update
  bool pendingLoaded = false;  // the pending creature was loaded (not an undone or redone design)
  std::map<std::string, HttpRequestRef> pendingServerLoads;  // by creature name
  std::map<std::string, std::string> pendingPools;           // the pool each was asked from
  HttpRequestRef saveRequest;                                // the latest server save
  std::optional<nlohmann::ordered_json> uploadedDesign;      // the design it sends
  std::string uploadedName;                                  // and the name it goes under
  std::string uploadFormerName;                              // the name the creature had before
  HttpRequestRef deleteRequest;                              // the latest server deletion
  std::vector<std::string> finishedNames;                    // scratch of one update

 private:
  void ShowText(const std::string& text);
  // The player creature and the workshop's design take the name a save
  // kept them under; the design counts as kept.
  void GiveSavedName(const std::string& name, const std::optional<nlohmann::ordered_json>& design);
  // Logs the reason in full; the HUD shows `said`, a short sentence.
  void FailedLoad(const std::string& name, const std::string& reason, const std::string& said);
  // The "pool" setting; "" while there are no settings.
  std::string Pool() const;

  GameWindow& window_;
  const SharedObjects& objects_;
};

// The player's own file of a creature: user data "creatures/" + name +
// ".json". None, with an ERROR line, for a name that breaks the
// creature file rule (IsCreatureFileName) or a path that leads out of that folder through a link.
std::optional<std::string> OwnCreatureFilePath(const std::string& name);
