#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "world/GameWorkshop.h"

class GameWindow;

// The workshop of a game window played without its editors (levelcheck, the
// benchmarks and fuzz targets that play levels): it loads at once, Space
// toggles live and Escape stops the live run or asks to leave; the undo
// stack lives in memory only, and the rest shows and changes nothing.
class HeadlessWorkshop : public IGameWorkshop {
 public:
  explicit HeadlessWorkshop(GameWindow& window) : window_(window) {}

  void Load() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update(IModeCanvas& canvas) override;
  void Render(IModeCanvas&) override {}

  void SetMenusVisible(bool) override {}
  void ShowLiveState(bool) override {}
  void ReselectBodyTool() override {}
  void DeactivateTools() override {}
  void SetTimeSlider(float) override {}

  Files::CappedText ReadStepFile(size_t) override { return {}; }
  void AddStep(const nlohmann::ordered_json& creature) override;
  void Undo() override;
  void DropUndoneSteps() override;
  std::optional<nlohmann::ordered_json> CurrentDesign() const override;
  void ReplaceCurrentDesign(const nlohmann::ordered_json& design) override;

  int Mode() const override { return mode_; }
  void SetMode(int mode, bool) override { mode_ = mode; }

 protected:
  std::vector<nlohmann::ordered_json> steps_;  // oldest first
  size_t current_ = 0;                         // steps in force; the rest are undone

 private:
  GameWindow& window_;
  bool loaded_ = false;
  int mode_ = 1;  // body mode
};

// Every game window from here on gets a headless workshop.
void InstallHeadlessWorkshop();
