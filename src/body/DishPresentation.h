#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"

class DishEngine;
class DrawLayer;
class ZelCanvas;
class ZelParticleManager;

// The room's camera as the dish drives it. The render layer implements it;
// until then the dish holds a camera that follows nothing.
class IDishCamera {
 public:
  virtual ~IDishCamera() = default;
  // Once per frame: zoom and position of the main layer.
  virtual void Update() {}
  // The bodies the camera follows, first first.
  virtual const std::vector<b2Body*>& FollowTargets() const { return none_; }
  // The next update jumps instead of gliding.
  virtual void SkipNextMove() {}
  // Follows that body alone from now on.
  virtual void FollowOnly(b2Body* body) { (void)body; }

 private:
  std::vector<b2Body*> none_;
};

// What the dish asks of its drawing, particles and sounds each frame. The
// dish rendering implements it; the default does nothing.
class IDishEffects {
 public:
  virtual ~IDishEffects() = default;
  // A bubble where the player clicked (checks the cursor itself).
  virtual void ClickBubble(DishEngine& dish) { (void)dish; }
  // Dust where fast bodies hit, from the dish's tracked contacts.
  virtual void EmitContactDust(DishEngine& dish) { (void)dish; }
  // The particle manager's time scale follows the dish's speed.
  virtual void SetTimeScale(float scale) { (void)scale; }
  // The room's environment sounds, once per frame / all removed.
  virtual void UpdateAmbience() {}
  virtual void ClearAmbience() {}
  // A named particle effect ("gib", "bubble", ...) at a world position,
  // scaled by amount; source is the body it comes from, or none.
  virtual void Emit(const std::string& name, const Vector2& position, b2Body* source, float amount) {
    (void)name, (void)position, (void)source, (void)amount;
  }
  // The manager of the room's particle emitters (organs register theirs), or none.
  virtual ZelParticleManager* ParticleManager() { return nullptr; }
  // The dish's draw layer of that name ("main", "main_forefront"), or none.
  virtual DrawLayer* Layer(const std::string& name) {
    (void)name;
    return nullptr;
  }
};

// What a dish made over a mode's canvas and particle manager draws and
// moves its view with.
struct DishPresentation {
  std::unique_ptr<IDishEffects> effects;  // none: effects that do nothing
  std::unique_ptr<IDishCamera> camera;    // none: a camera that follows nothing
};

// Makes a dish's presentation. The layer that owns the effects installs it
// at start-up; nullptr restores the stand-ins.
using DishPresentationFactory = std::function<DishPresentation(ZelCanvas& canvas, ZelParticleManager& particles)>;
void SetDishPresentationFactory(DishPresentationFactory factory);
// A factory is installed.
bool HasDishPresentationFactory();
