#pragma once
#include <cstddef>
#include <memory>

#include "world/GameWindow.h"
#include "world/headless/HeadlessWorkshop.h"

// The headless workshop with what tests look at: its undo steps and whether
// the pattern book was hidden.
class StandInWorkshop final : public HeadlessWorkshop {
 public:
  using HeadlessWorkshop::HeadlessWorkshop;

  void HidePatternBook() override { patternBookShown = false; }
  Files::CappedText ReadStepFile(size_t) override { return {stepFile, false}; }
  size_t StepCount() const { return steps_.size(); }

  bool patternBookShown = true;
  std::string stepFile;  // the autosave read as the game window loads
};

// Every game window from here on gets a stand-in workshop.
inline void InstallStandInWorkshop() {
  SetGameWorkshopMaker([](GameWindow& window) { return std::make_unique<StandInWorkshop>(window); });
}
