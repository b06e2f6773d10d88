/*
 * Answers the body editor's questions from the surroundings it runs in: a game window, asked
 * afresh at each call so that a replaced player or dish is picked up, or a bare dish with a
 * creature set from outside.
 */
#include "workshop/body/BodyWindowHost.h"

#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "world/DishCamera.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

namespace {
Camera* RoomCamera(GameWindow& window) {
  // A window without a dish, or with a camera of another type, gives null, and the camera calls
  // below then do nothing.
  auto* camera = window.dish ? dynamic_cast<DishCamera*>(window.dish->camera.get()) : nullptr;
  return camera != nullptr ? &camera->camera : nullptr;
}
}  // namespace

Creature* GameBodyWindowHost::PlayerCreature() const { return window_.Player(); }

bool GameBodyWindowHost::IsLive() const { return window_.live; }

DishEngine* GameBodyWindowHost::Dish() const { return window_.dish.get(); }

bool GameBodyWindowHost::LevelFlag(const std::string& name) const {
  const Level* level = window_.PlayedLevel();
  return level != nullptr && level->GetFlag(name);
}

void GameBodyWindowHost::HoldCameraGrab() {
  if (Camera* camera = RoomCamera(window_)) camera->HoldGrabThisUpdate();
}

void GameBodyWindowHost::HoldCameraFollow() {
  // The room camera has no per-update follow switch yet: it eases toward
  // the creature's centre, which a limb in hand moves a little.
}

void GameBodyWindowHost::ResetCameraOffset() {
  if (Camera* camera = RoomCamera(window_)) camera->ResetPlayerOffset();
}

Creature* DishBodyWindowHost::PlayerCreature() const {
  for (const auto& held : dish_.creatures) {
    // Addresses are compared first, so a pointer whose creature has left the dish is not followed.
    if (held.get() == creature) return creature->IsDestroyed() ? nullptr : creature;
  }
  return nullptr;
}
