#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/WorkshopServices.h"

class GameWindow;

// The creature workshop as the game window drives it: its navigation, its
// body and brain editors' tools, its time slider and its undo stack.
class IGameWorkshop : public IWorkshopWindow {
 public:
  // Shows or hides the navigation's two menu panels.
  virtual void SetMenusVisible(bool visible) = 0;
  // The play/pause control: "Edit" while live, "Play" while editing.
  virtual void ShowLiveState(bool live) = 0;
  // The body window selects its current tool again.
  virtual void ReselectBodyTool() = 0;
  // Every tool of the body and the brain editor goes inactive.
  virtual void DeactivateTools() = 0;
  // The time slider's notch.
  virtual void SetTimeSlider(float value) = 0;

  // The undo stack: the autosaved step file's text ("" when none), a
  // creature document recorded as a step, one step back, and the undone
  // steps forgotten.
  virtual std::string ReadStepFile() = 0;
  virtual void AddStep(const nlohmann::ordered_json& creature) = 0;
  virtual void Undo() = 0;
  virtual void DropUndoneSteps() = 0;
};

// The workshop until its editors exist: it loads at once, Space toggles
// live and Escape stops the live run or asks to leave; everything else is
// recorded, and the undo stack lives in memory only.
class StandInWorkshop final : public IGameWorkshop {
 public:
  explicit StandInWorkshop(GameWindow& window) : window_(window) {}

  void Load() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update(IModeCanvas& canvas) override;
  void Render(IModeCanvas&) override {}

  void SetMenusVisible(bool visible) override { menusVisible = visible; }
  void ShowLiveState(bool live) override { liveShown = live; }
  void ReselectBodyTool() override { ++toolReselections; }
  void DeactivateTools() override { ++toolDeactivations; }
  void SetTimeSlider(float value) override { timeSlider = value; }

  std::string ReadStepFile() override { return ""; }
  void AddStep(const nlohmann::ordered_json& creature) override;
  void Undo() override;
  void DropUndoneSteps() override;

  bool menusVisible = true;
  bool liveShown = false;
  int toolReselections = 0;
  int toolDeactivations = 0;
  float timeSlider = 1.0f;
  std::vector<nlohmann::ordered_json> steps;  // oldest first
  size_t current = 0;                          // steps in force; the rest are undone

 private:
  GameWindow& window_;
  bool loaded_ = false;
};

// Makes the workshop of a game window. The workshop layer installs its own;
// none gives the stand-in.
using GameWorkshopMaker = std::function<std::unique_ptr<IGameWorkshop>(GameWindow& window)>;
void SetGameWorkshopMaker(GameWorkshopMaker maker);
std::unique_ptr<IGameWorkshop> MakeGameWorkshop(GameWindow& window);
