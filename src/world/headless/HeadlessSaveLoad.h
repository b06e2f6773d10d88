#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "world/PlayerSaveLoad.h"

class GameWindow;
class HttpRequest;

// The player creature's save and load for a game window played without the
// sharing layer (levelcheck, the benchmarks and fuzz targets that play
// levels): disc loads and handed-over designs only; server loads, saves and
// deletes are refused with an ERROR line.
class HeadlessSaveLoad final : public IPlayerSaveLoad {
 public:
  explicit HeadlessSaveLoad(GameWindow& window) : window_(window) {}

  std::shared_ptr<HttpRequest> Save(const std::string& name, bool remote) override;
  void Load(const std::string& name, bool remote) override;
  std::shared_ptr<HttpRequest> Delete(const std::string& name, bool remote) override;
  void Update() override;
  void SetPendingCreature(std::optional<nlohmann::ordered_json> creature) override;
  const std::string& LoadName() const override { return name_; }
  bool LoadPending() const override { return pendingFile_ || pending_.has_value(); }

 private:
  GameWindow& window_;
  std::string name_;
  bool pendingFile_ = false;
  std::optional<nlohmann::ordered_json> pending_;
};

// Every game window from here on gets the headless save and load.
void InstallHeadlessSaveLoad();
