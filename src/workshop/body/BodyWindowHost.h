#pragma once
#include <functional>
#include <string>

class Creature;
class DishEngine;

// What the body editor needs of the workshop around it: the player
// creature being edited, the live state, the dish, the level's flags, the
// brain editor beside it and the room camera.
class BodyWindowHost {
 public:
  virtual ~BodyWindowHost() = default;

  // The player creature while it stands in the dish; none otherwise.
  virtual Creature* PlayerCreature() const = 0;
  virtual bool IsLive() const = 0;
  // The dish new parts are built in; none before it exists.
  virtual DishEngine* Dish() const = 0;
  // A flag of the level being played (false without a level).
  virtual bool LevelFlag(const std::string& name) const = 0;

  // The brain editor: every brain tool drops what it holds.
  virtual void DeactivateBrainTools() = 0;
  // A brain panel covers the screen (the category bar stands back).
  virtual bool BrainPanelOpen() const = 0;
  // The brain editor's cell paint tool is the active one.
  virtual bool BrainPaintToolActive() const = 0;

  // The room camera, for this update only: dragging does not pan, and it
  // does not chase the creature (a limb held in hand moves its centre).
  virtual void HoldCameraGrab() = 0;
  virtual void HoldCameraFollow() = 0;
  // The player's panning is undone: the view returns to the creature.
  virtual void ResetCameraOffset() = 0;
};

class GameWindow;

// The body editor's host in a game window: its player creature, live flag,
// dish, level and room camera. The brain editor's answers come from the
// workshop that sets them; without them no brain panel is open and no
// brain tool is active.
class GameBodyWindowHost final : public BodyWindowHost {
 public:
  explicit GameBodyWindowHost(GameWindow& window) : window_(window) {}

  Creature* PlayerCreature() const override;
  bool IsLive() const override;
  DishEngine* Dish() const override;
  bool LevelFlag(const std::string& name) const override;
  void DeactivateBrainTools() override {
    if (deactivateBrainTools) deactivateBrainTools();
  }
  bool BrainPanelOpen() const override { return brainPanelOpen && brainPanelOpen(); }
  bool BrainPaintToolActive() const override { return brainPaintToolActive && brainPaintToolActive(); }
  void HoldCameraGrab() override;
  void HoldCameraFollow() override;
  void ResetCameraOffset() override;

  std::function<void()> deactivateBrainTools;
  std::function<bool()> brainPanelOpen;
  std::function<bool()> brainPaintToolActive;

 private:
  GameWindow& window_;
};

// The body editor's host over a bare dish, for tools and benchmarks: the
// creature it is given while the dish holds it, editing or live as set,
// every level flag on, no brain editor and no room camera.
class DishBodyWindowHost final : public BodyWindowHost {
 public:
  explicit DishBodyWindowHost(DishEngine& dish) : dish_(dish) {}

  Creature* PlayerCreature() const override;
  bool IsLive() const override { return live; }
  DishEngine* Dish() const override { return &dish_; }
  bool LevelFlag(const std::string&) const override { return true; }
  void DeactivateBrainTools() override {}
  bool BrainPanelOpen() const override { return false; }
  bool BrainPaintToolActive() const override { return false; }
  void HoldCameraGrab() override {}
  void HoldCameraFollow() override {}
  void ResetCameraOffset() override {}

  Creature* creature = nullptr;  // checked against the dish before use
  bool live = false;

 private:
  DishEngine& dish_;
};
