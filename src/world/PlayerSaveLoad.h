#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class GameWindow;
class HttpRequest;

// How the game window keeps its player creature in stored form: saved,
// loaded and deleted on disc or on the creature server, and designs handed
// over (undo and redo) to be rebuilt at the next update.
class IPlayerSaveLoad {
 public:
  virtual ~IPlayerSaveLoad() = default;
  // Stores the player creature under the name; the server's upload, or
  // none on disc.
  virtual std::shared_ptr<HttpRequest> Save(const std::string& name, bool remote) = 0;
  // Asks for the creature of that name; it becomes the player creature once
  // it is read and the dish exists.
  virtual void Load(const std::string& name, bool remote) = 0;
  // Deletes the player's own creature of that name; the server's request,
  // or none on disc.
  virtual std::shared_ptr<HttpRequest> Delete(const std::string& name, bool remote) = 0;
  // Once per update, last in the game window's update.
  virtual void Update() = 0;
  // A creature document (or none) to become the player creature at the next
  // update.
  virtual void SetPendingCreature(std::optional<nlohmann::ordered_json> creature) = 0;
  // The name of the most recent load request ("" before the first).
  virtual const std::string& LoadName() const = 0;
  // A load asked for is still on its way (a server reply not yet in, or a
  // text read but not yet adopted).
  virtual bool LoadPending() const = 0;
};

// Makes the save and load helper of a game window. The sharing layer
// installs its own (tools that play headless install HeadlessSaveLoad); a
// game window made with none installed is a wiring fault and ends the process.
using PlayerSaveLoadMaker = std::function<std::unique_ptr<IPlayerSaveLoad>(GameWindow& window)>;
void SetPlayerSaveLoadMaker(PlayerSaveLoadMaker maker);
// A maker is installed.
bool HasPlayerSaveLoadMaker();
std::unique_ptr<IPlayerSaveLoad> MakePlayerSaveLoad(GameWindow& window);
