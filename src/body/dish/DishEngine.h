#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/time/Timer.h"
#include "body/physics/ContactListener.h"
#include "body/physics/FlatHashMap.h"
#include "body/dish/DishItem.h"
#include "body/dish/DishPresentation.h"
#include "body/dish/DishRoom.h"
#include "body/ICreature.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/BrainUpdateQueue.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class DrawLayer;
class Limb;
class ZelCanvas;
class ZelParticleManager;

// One simulated room: the physics world, the creatures and items in it, and
// the fixed-step clock whose speed the player sets. Updated once per frame.
class DishEngine {
 public:
  // The steps keep time by the clock of `objects`, read when used; the wave
  // pushes with the medium pulse of `pulses`.
  explicit DishEngine(const SharedObjects& objects, PulseReads pulses = {});
  ~DishEngine();
  DishEngine(const DishEngine&) = delete;
  DishEngine& operator=(const DishEngine&) = delete;

  // Speeds are always clamped to this range.
  static constexpr float kMinSpeed = 0.0f;
  static constexpr float kMaxSpeed = 4.0f;

  std::unique_ptr<PhysicsEngine> physics;             // made by Init
  bool live = false;                                  // organs act, currents push, physics steps
  std::vector<std::unique_ptr<DishItem>> items;       // items of the room
  std::unique_ptr<IDishCamera> camera;                // camera of the room
  std::unique_ptr<IDishEffects> effects;              // particles, dust and ambience
  std::vector<std::unique_ptr<ICreature>> creatures;  // in order of addition
  std::unique_ptr<ContactListener> contactListener;   // every fixture, with positions
  Timer dustTimer;                                    // 30 ms, paces contact dust
  float waveStrength = 10.0f;                         // strength of the room-wide wave push
  ZelCanvas* canvas = nullptr;                        // the mode's canvas (not owned); none: nothing drawn
  ZelParticleManager* particles = nullptr;            // the mode's particle manager (not owned)
  ZelColor backgroundColor{22.0f / 255.0f, 58.0f / 255.0f, 62.0f / 255.0f, 1.0f};  // behind the room

  // Makes the physics engine (continuous collision off), the camera and
  // effects (no-op stand-ins when none are given), the contact listener on
  // every fixture and the dust timer.
  DishEngine& Init(std::unique_ptr<IDishEffects> dishEffects = nullptr,
                   std::unique_ptr<IDishCamera> dishCamera = nullptr);
  // The same over the mode's canvas and particle manager (both must outlive
  // the dish): effects and camera come from the installed factory.
  DishEngine& Init(ZelCanvas& modeCanvas, ZelParticleManager& modeParticles);

  void SetRoom(IRoom* newRoom) { room_ = newRoom; }
  // The built room (not owned), or none.
  IRoom* GetRoom() const { return room_; }
  // The game's shared objects it was handed, for what lives in it.
  const SharedObjects& Objects() const { return objects_; }

  // Takes the creature (once; adding the same creature again keeps one
  // entry). One put over another creature is moved to the nearest spot
  // clear of the others (within the room when it was put there).
  ICreature* AddCreature(std::unique_ptr<ICreature> creature);
  // The first creature with that id; none for ids of 0 or less.
  ICreature* FindCreatureById(int id) const;
  // Takes the item and makes this its dish.
  DishItem* AddItem(std::unique_ptr<DishItem> item);
  // The first item with that id; none for ids of 0 or less.
  DishItem* FindItemById(int id) const;
  // Destroys the creature, drops (and frees) it and logs its name.
  void RemoveCreature(ICreature* creature);
  // Destroys the item's body, marks it dead, drops (and frees) it.
  void RemoveItem(DishItem* item);
  // Drops dead items; updates the others.
  void UpdateItems();
  // Destroys every item body and creature and empties the room.
  void Clear();

  // A loose limb built here (not owned) hears when the dish goes: it lets
  // go of its bodies then, so freeing it later touches nothing of the dish.
  void WatchLimb(Limb* limb);
  void ForgetLimb(Limb* limb);

  // Clamps and sets the speed (and steps per second and particle time scale).
  void SetSpeed(float newSpeed);
  // Simulation speed, in [0, 4].
  float Speed() const { return speed_; }
  // Whole part of speed x 60.
  int StepsPerSecond() const { return stepsPerSecond_; }
  // From a pause: one frame of steps at speed 1, then paused again.
  void StepOnce();

  // A new room's items settle before play, on a budget of physics time.
  void StartSettling() { settlePending_ = true; }
  // Takes ms from the settling budget when settling is due and the budget
  // holds them.
  bool TakeSettleStep(int ms);
  bool SettlePending() const { return settlePending_; }
  // Settling time left, ms of physics.
  int SettleBudgetMs() const { return settleBudgetMs_; }

  // The per-frame update.
  void Update();
  // The fixed-step clock: runs the steps that are due.
  void Step();
  // Frame upkeep of the creatures: frame update, wrap around the room, removal.
  // With deferBrains their brains' frame updates may wait for the steps
  // (Update runs what still waits after them).
  void KeepCreaturesInRoom(bool deferBrains = false);
  // Removes every environment sound.
  void ClearAmbience();
  // A named particle effect through the dish's effects.
  void Emit(const std::string& name, const Vector2& position, b2Body* source, float amount);

  // Draws the dish into the canvas: background (once), room, items,
  // creatures, their lights, brain overlays, and debug forces while F is held.
  void Render();
  // The background colour and the room's static sprites into the persistent
  // layers, once until ClearLayers.
  void DrawBackground();
  // Empties the persistent layers, so the next Render draws the background again.
  void ClearLayers();

  static float StepSeconds() { return 1.0f / 60.0f; }
  // 1000 / steps per second, in ms (not truncated).
  double StepIntervalMs() const;
  // Backlog worked off at most, in whole ms (33 for every positive rate).
  int64_t MaxLagMs() const;
  // The frame time scaled by the speed.
  float GetScaledFrameTime() const;
  // One frame of steps at speed 1 is asked for (StepOnce).
  bool SingleStepPending() const { return singleStepPending_; }
  // ms at which the next step is due; 0 before the first.
  int64_t NextStepTime() const { return nextStepTime_; }
  // The persistent background is drawn (until the room changes).
  bool BackgroundBuilt() const { return backgroundBuilt_; }

 private:
  // One fixed step: creatures, then (live) currents, items, physics and the
  // wave's push for the next step.
  void RunOneStep();
  // Moves a creature that overlaps another to the nearest clear spot.
  void MoveClearOfOthers(ICreature& creature);
  static void MoveCreatureBy(ICreature& creature, const b2Vec2& shift);
  void PushCurrents();
  void WavePush();
  // The wave's sway for the next step, -1..1.
  float WavePulse();
  // Destroys every item's body and marks it dead.
  void KillItems();
  void DrawItems(DrawLayer* main);
  void DrawDebugForces(DrawLayer* main);

  const SharedObjects& objects_;
  PulseReads pulses_;
  // Brain frame updates waiting for their creatures' first steps.
  BrainUpdateQueue brainUpdates_;
  std::vector<b2Body*> pushBodies_;  // scratch list of the current push
  struct BodyHash {
    size_t operator()(const b2Body* body) const { return MixHashBits(reinterpret_cast<uintptr_t>(body)); }
  };
  FlatHashMap<const b2Body*, bool, BodyHash> pushSeen_;  // the bodies of pushBodies_, for a long list
  std::vector<Limb*> looseLimbs_;
  std::vector<ICreature*> removedCreatures_;  // scratch list of the creature upkeep
  std::vector<DishItem*> deadItems_;          // scratch list of the item upkeep
  bool singleStepPending_ = false;
  int64_t nextStepTime_ = 0;
  bool backgroundBuilt_ = false;
  IRoom* room_ = nullptr;
  float speed_ = 1.0f;
  int stepsPerSecond_ = 60;
  bool settlePending_ = false;
  int settleBudgetMs_ = 2000;
  // The wave's place in its period (ms), counted in steps while live; below
  // zero until a live run takes it from the shared pulse.
  double wavePhaseMs_ = -1.0;
};
