#pragma once
// A workshop that is loaded at once and takes every order without doing
// anything: the base for test and fuzz workshops that care about a few.
#include <nlohmann/json.hpp>

#include "world/GameWorkshop.h"

class QuietWorkshopBase : public IGameWorkshop {
 public:
  void Load() override {}
  bool Loaded() const override { return true; }
  void Update(IModeCanvas&) override {}
  void Render(IModeCanvas&) override {}
  void SetMenusVisible(bool) override {}
  void ShowLiveState(bool) override {}
  void ReselectBodyTool() override {}
  void DeactivateTools() override {}
  void SetTimeSlider(float) override {}
  Files::CappedText ReadStepFile(size_t) override { return {}; }
  void AddStep(const nlohmann::ordered_json&) override {}
  void Undo() override {}
  void DropUndoneSteps() override {}
};
