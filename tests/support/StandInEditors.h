/*
 * Replaces the body and brain editors with objects whose answers come straight from public fields.
 * Calls from the workshop move counters and flags, which a test reads afterwards; in the other
 * direction, the test sets fields such as the widths or the hovered lists, and the getters hand
 * them back. Nothing is drawn, and no call touches a creature.
 */
#pragma once
#include <vector>

#include "workshop/WorkshopEditors.h"

// A body editor for workshop tests: it loads over a number of calls and
// otherwise only counts what the workshop asks of it. Tests raise `changed`
// after editing the creature themselves.
class StandInBodyWindow : public IBodyWindow {
 public:
  // Loaded turns true after loadCalls calls of Load: with 3, the third call brings stagesLeft to
  // 0. With 0 it is loaded from the start.
  explicit StandInBodyWindow(int loadCalls = 1) : stagesLeft(loadCalls) {}

  void Load() override { --stagesLeft; }
  bool Loaded() const override { return stagesLeft <= 0; }
  // An update drops the change flag, so a test that wants a change seen has to raise it after this
  // call.
  void Update(ZelCanvas&) override { changed = false; }
  void Render(ZelCanvas&) override {}
  bool Changed() const override { return changed; }
  void ClearChanged() override { changed = false; }
  void SetActive(bool on) override { active = on; }
  bool Active() const override { return active; }
  void DeactivateTools() override { ++deactivations; }
  void SelectCategoryTool() override { ++toolSelections; }
  void ClearCategorySelection() override { ++categoryClears; }
  void ToggleSymmetry() override { symmetry = !symmetry; }
  bool Symmetry() const override { return symmetry; }
  void ResetToolsForLive() override { ++liveResets; }
  float CategoryBarWidth() const override { return categoryBarWidth; }
  // The hovered lists are returned by reference, so what a test puts into the fields shows at
  // once; the pointers are not owned here.
  const std::vector<Branch*>& HoveredBranches() const override { return hoveredBranches; }
  const std::vector<ICreatureMuscle*>& HoveredMuscles() const override { return hoveredMuscles; }
  const std::vector<ZelLight*>& HoveredLights() const override { return hoveredLights; }

  int stagesLeft;
  bool changed = false;
  bool active = false;
  bool symmetry = false;
  float categoryBarWidth = 0;
  int deactivations = 0;
  int toolSelections = 0;
  int categoryClears = 0;
  int liveResets = 0;
  std::vector<Branch*> hoveredBranches;
  std::vector<ICreatureMuscle*> hoveredMuscles;
  std::vector<ZelLight*> hoveredLights;
};

// A brain editor for workshop tests, in the same manner.
class StandInCircuitWindow : public ICircuitWindow {
 public:
  explicit StandInCircuitWindow(int loadCalls = 1) : stagesLeft(loadCalls) {}

  void Load() override { --stagesLeft; }
  bool Loaded() const override { return stagesLeft <= 0; }
  void Update(ZelCanvas&) override { changed = false; }
  void Render(ZelCanvas&) override {}
  bool Changed() const override { return changed; }
  void ClearChanged() override { changed = false; }
  void SetActive(bool on) override { active = on; }
  bool Active() const override { return active; }
  void DeactivateTools() override { ++deactivations; }
  // Choosing the paint tool also counts as a deactivation, so a test that compares the counter
  // must allow for one more.
  void SelectPaintTool() override {
    ++deactivations;
    paintActive = true;
  }
  // Unlike DeactivateTools, which only counts, this also switches the paint tool off.
  void DeactivateAll() override {
    ++deactivations;
    paintActive = false;
  }
  bool PaintToolActive() const override { return paintActive; }
  // An open panel is reported only while the editor is active; panelOpen keeps its value through a
  // spell of inactivity.
  bool IsPanelOpen() const override { return active && panelOpen; }
  int PaletteItemCount() const override { return paletteItems; }
  float PaletteLeft() const override { return paletteLeft; }
  float PaletteWidth() const override { return paletteWidth; }
  float BrainButtonWidth() const override { return brainButtonWidth; }

  int stagesLeft;
  bool changed = false;
  bool active = false;
  bool paintActive = false;
  bool panelOpen = false;
  int paletteItems = 0;
  float paletteLeft = 0;
  float paletteWidth = 0;
  float brainButtonWidth = 60;
  // Raised by three methods: DeactivateTools, SelectPaintTool and DeactivateAll, called once each,
  // leave it at 3.
  int deactivations = 0;
};
