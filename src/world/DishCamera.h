#pragma once
#include <memory>
#include <vector>

#include "body/dish/DishPresentation.h"
#include "render/Camera.h"
#include "render/CameraTarget.h"

class DishEngine;
class ZelCanvas;

// The room camera of a play mode's dish: it follows creatures and items of
// the dish, looked up by id every update, so a body that goes away is
// simply no longer followed.
class DishCamera final : public IDishCamera {
 public:
  DishCamera(DishEngine& dish, ZelCanvas& canvas);
  ~DishCamera() override;

  void Update() override;
  const std::vector<b2Body*>& FollowTargets() const override { return followed_; }
  void SkipNextMove() override { camera.JumpNextUpdate(); }
  void FollowOnly(b2Body* body) override;

  // Follows the creature of that id (its centre), or nothing for 0.
  void FollowCreature(int id);
  // Follows the creatures and items owning these bodies.
  void FollowBodies(const std::vector<b2Body*>& bodies);
  // Follows nothing.
  void FollowNothing();

  Camera camera;

 private:
  class Target;
  DishEngine& dish_;
  std::unique_ptr<CameraCanvas> view_;
  // The target of a body's creature or item; none for other bodies.
  std::unique_ptr<Target> TargetOf(b2Body* body);
  void Follow(std::vector<std::unique_ptr<Target>> targets);

  std::vector<std::unique_ptr<Target>> targets_;
  std::vector<b2Body*> followed_;
};
