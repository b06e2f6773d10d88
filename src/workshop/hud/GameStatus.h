#pragma once
#include <map>
#include <memory>
#include <string>

#include "app/time/Timer.h"
#include "gui/widgets/ZelGuiShape.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/TextSprite.h"
#include "world/GameStatusHooks.h"
#include "workshop/body/CreatureDragTool.h"

class Creature;
class DishEngine;
struct SharedObjects;
class DrawLayer;
class Level;
class ZelCanvas;
class ZelGuiLabel;

// The calorie gauge around the player creature's core: it pops up while
// the calories change during a live run, marks the gain or loss against a
// lagging value that drains after a pause, and fades out 1.2 s later.
class CalorieBar {
 public:
  // Drains at the pace of the clock of `objects`, read when used.
  explicit CalorieBar(const SharedObjects& objects);
  ~CalorieBar();

  void Build();
  // Forgets the last change; the lagging value jumps to the creature's.
  void Reset(const Creature* creature);
  void Update(const Creature* creature, bool live, ZelCanvas& canvas);
  void Render(const Creature* creature, DrawLayer& layer);

  // The gauge's angle (degrees) for an amount of calories: 290 at 0, 70 at 150.
  static float AngleOf(float calories);

  Timer showTimer;             // the gauge shows while it runs
  Timer settleTimer;           // restarted at every change
  float shownCalories = 0.0f;  // the lagging value marked on the gauge
  float lastCalories = -1.0f;  // the calories when last seen changing; -1 after a reset
  ZelGuiShape fader;           // only its shown flag and fading alpha are used
  std::unique_ptr<TextSprite> numberText;
  std::unique_ptr<TextSprite> wordText;  // built, not drawn
  std::unique_ptr<GraphicSprite> icon;   // built, not drawn
  float textValue = 0.0f;                // the eased number shown
  float drainRate = 2.5f;                // calories per update at 30 updates per second

 private:
  const SharedObjects& objects_;
};

// A name label above every creature of the dish, made when it is first seen.
class CreatureNameLabels {
 public:
  CreatureNameLabels();
  ~CreatureNameLabels();
  void Update(const Level* level, DishEngine& dish, ZelCanvas& canvas);
  void Render(const Level* level, DishEngine& dish, ZelCanvas& canvas);

  std::map<int, std::unique_ptr<ZelGuiLabel>> labels;  // by creature id; never removed
};

// The keyboard-arrow prompt: loaded, never shown.
class ControlPrompt {
 public:
  void Build();
  std::unique_ptr<GraphicSprite> on;
  std::unique_ptr<GraphicSprite> off;
};

// The HUD around the dish's creatures, driven by the game window.
class GameStatus final : public IGameStatus {
 public:
  // Its parts read the game's shared objects the window was handed.
  explicit GameStatus(GameWindow& window);
  void Build();

  // IGameStatus.
  void Update() override;
  void Render() override;
  void NewPlayerCreature(Creature* creature) override { calorieBar.Reset(creature); }

  CalorieBar calorieBar;
  ControlPrompt controlPrompt;
  CreatureDragTool dragTool;
  CreatureNameLabels nameLabels;

 private:
  GameWindow& window_;
};

// Makes every game window build a GameStatus.
void InstallGameStatus();
