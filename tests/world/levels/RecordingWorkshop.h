#pragma once
// A workshop for level tests: it records what the level functions ask of
// it and has elements the tutorial pointer can aim at.
#include <optional>
#include <string>

#include "brain/Biobit.h"
#include "support/QuietWorkshop.h"

// The workshop as the level functions see it: what they asked of it, and
// the elements the tutorial pointer may aim at.
class RecordingWorkshop final : public QuietWorkshopBase {
 public:
  void ClearStepFile() override { ++stepFileClears; }

  int Mode() const override { return mode; }
  void SetMode(int newMode, bool) override { mode = newMode; }
  std::string PaintCellType() const override { return "Motor"; }
  std::string CategoryName() const override { return category; }
  bool Symmetry() const override { return true; }
  void SetMaxUndo(int steps) override { maxUndo = steps; }
  void OpenCreatureFileModal() override { ++fileModals; }
  void SetObjective(const std::string& text) override { objective = text; }
  void SetGifPopout(const std::string& name, const std::string& title) override { popout = name + "|" + title; }
  std::optional<ScreenBox> CoreButton() const override { return Box(10, 20); }
  std::optional<ScreenBox> BodyEntry(const std::string&) const override { return Box(500, 600); }
  std::optional<ScreenBox> MuscleCategory() const override { return Box(510, 610); }
  std::optional<ScreenBox> BrainButtonBar() const override { return Box(520, 620); }
  std::optional<ScreenBox> NavigationButton(const std::string& name) const override {
    if (name == "save") return Box(100, 200);
    if (name == "play") return Box(530, 630);
    return std::nullopt;
  }
  std::optional<ScreenBox> NavigationDropDown() const override { return Box(300, 400); }
  bool NavigationDropDownOpen() const override { return dropDownOpen; }
  std::optional<Vector2> BiobitScreenCentre(const Biobit& biobit) const override {
    return Vector2(static_cast<float>(biobit.Id()), 7.0f);
  }

  // A 20 x 10 element at that corner: its centre is 10, 5 further on.
  static ScreenBox Box(float x, float y) { return {Vector2(x, y), Vector2(20, 10)}; }

  int mode = 1, maxUndo = 0, fileModals = 0, stepFileClears = 0;
  bool dropDownOpen = false;
  std::string objective = "unset", popout, category = "Fins";
};
