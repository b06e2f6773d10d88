#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "geometry/Vector2.h"
#include "gui/modals/DraggablePanel.h"

class Brain;
class Branch;
class CircuitWindow;
class ZelParticleManager;

// What the brain editor needs of the workshop and the game window around
// it. The workshop implements it; tests give a small fake.
class ICircuitHost {
 public:
  virtual ~ICircuitHost() = default;

  // The player creature's brain; none without a player creature or brain.
  virtual Brain* PlayerBrain() = 0;
  // The player creature's document (the whole creature JSON).
  virtual nlohmann::ordered_json PlayerDocument() = 0;
  // The player creature's position on the layer "main".
  virtual Vector2 PlayerPosition() = 0;
  // A flag of the level being played; false when absent.
  virtual bool LevelFlag(const std::string& name) = 0;
  // Switches the workshop to brain (0) or body (1) mode.
  virtual void SetMode(int mode, bool force) = 0;
  // The body window: its tools off and its category bar unselected.
  virtual void ClearBodyCategorySelection() = 0;
  virtual void DeactivateBodyTools() = 0;
  // The body window takes the mouse back: the tool of its open category
  // becomes its current tool.
  virtual void SelectBodyTool() = 0;
  // The particle manager of the game window, or none.
  virtual ZelParticleManager* Particles() = 0;
  // The branch the body editor's limb tool has selected, or none.
  virtual Branch* LimbToolBranch() { return nullptr; }
  // The branch belongs to the player creature now.
  virtual bool IsPlayerBranch(const Branch*) { return false; }
  // What the workshop's bars leave free of a window of that size: by
  // default 60 px at the top and at the bottom.
  virtual PanelBox FreeArea(const Vector2& screen) {
    return PanelBox{Vector2(0, kBarHeight), Vector2(screen.x, screen.y - kBarHeight)};
  }
  static constexpr float kBarHeight = 60;
};

// A host over a brain alone, with no game window around it (benchmarks,
// fuzzing, tests): the level flags it is given ("edit_brain" set), the mode
// switch turning the window's brain mode on and off, the body window's calls
// counted and no particles.
class BrainOnlyHost : public ICircuitHost {
 public:
  Brain* PlayerBrain() override { return brain; }
  // A document whose brain section [4] holds the brain as it is.
  nlohmann::ordered_json PlayerDocument() override;
  Vector2 PlayerPosition() override { return position; }
  bool LevelFlag(const std::string& name) override;
  void SetMode(int newMode, bool force) override;
  void ClearBodyCategorySelection() override { ++categoryClears; }
  void DeactivateBodyTools() override { ++bodyDeactivations; }
  void SelectBodyTool() override { ++bodyToolSelections; }
  ZelParticleManager* Particles() override { return nullptr; }
  PanelBox FreeArea(const Vector2& screen) override {
    PanelBox area = ICircuitHost::FreeArea(screen);
    area.topLeft.y += droppedRow;
    return area;
  }

  Brain* brain = nullptr;
  CircuitWindow* window = nullptr;  // its `active` follows the mode
  Vector2 position{100, 100};
  std::map<std::string, bool> flags{{"edit_brain", true}};
  int mode = 1;
  int categoryClears = 0;
  int bodyDeactivations = 0;
  int bodyToolSelections = 0;
  float droppedRow = 0;  // a row dropped below the top bar, as the File menu's in a narrow window
};
