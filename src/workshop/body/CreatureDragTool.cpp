/*
 * Lets the player pull a creature or an item through the live dish with the mouse. An update drops
 * a held handle that no longer resolves, looks for something to hover or grab, lets go when the
 * button is up, and then pushes the held body toward the pointer. DragHandle remembers what is
 * held by address and id, and both the force and the beam ask it for the body again at each use.
 * The beam keeps its own copy of the handle, so the tool sets and clears the two together.
 */
#include "workshop/body/CreatureDragTool.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/Angles.h"
#include "gui/ZelCanvas.h"
#include "platform/Random.h"
#include "render/DrawPrimitives.h"
#include "world/DishCamera.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

namespace {

// Force per unit of distance between pointer and body, so the pull works like a spring: 10 units
// away gives 5000, and at the pointer it is zero.
constexpr float kForcePerUnit = 500.0f;
constexpr float kBeamStep = 22.0f;
constexpr float kBeamJitter = 8.0f;
constexpr float kHandOffset = 12.0f;

Vector2 ToVector(const b2Vec2& v) { return {v.x, v.y}; }
Vector2 ToVector(const Vec2f& v) { return {v.x, v.y}; }

// A branch that left its creature's body (cut off, killed) is not grabbed.
bool Detached(const Branch& branch) {
  return branch.destroyed || branch.IsKilled() || branch.body == nullptr || branch.body->GetFixtureList() == nullptr;
}

// Splits 0xRRGGBB into channels from 0 to 1: 0x55cdfc gives 85, 205 and 252, each divided by 255.
void SetHexColour(DrawList& list, int rgb) {
  list.SetColor(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f);
}

}  // namespace

// --- DragHandle ----------------------------------------------------------

DragHandle DragHandle::OfBranch(const ICreature& creature, const BranchPhysics& branch) {
  DragHandle handle;
  handle.owner_ = &creature;
  handle.branch_ = &branch;
  // The id is kept beside the address because a new creature can be allocated where a dead one
  // stood; the address alone would then match the wrong owner.
  handle.ownerId_ = creature.Id();
  handle.body_ = branch.body;
  return handle;
}

DragHandle DragHandle::OfItem(const DishItem& item) {
  DragHandle handle;
  handle.owner_ = &item;
  handle.ownerId_ = item.id;
  handle.body_ = item.body;
  return handle;
}

// Walks the dish's lists and compares addresses, following the stored body only once its owner, id
// and branch have been matched. An empty handle gives null, so callers need no check of their own.
b2Body* DragHandle::Resolve(const DishEngine& dish) const {
  if (body_ == nullptr) return nullptr;
  // Only pointers found in the dish's own lists are followed.
  if (branch_ == nullptr) {
    for (const auto& item : dish.items) {
      if (item.get() != owner_) continue;
      return !item->dead && item->id == ownerId_ && item->body == body_ ? body_ : nullptr;
    }
    return nullptr;
  }
  for (const auto& creature : dish.creatures) {
    if (creature.get() != owner_) continue;
    if (creature->IsDestroyed() || creature->Id() != ownerId_) return nullptr;
    for (int i = 0; i < creature->BranchCount(); ++i) {
      const BranchPhysics* branch = creature->BranchAt(i);
      if (branch != branch_) continue;
      return !branch->destroyed && branch->body == body_ && body_->GetFixtureList() != nullptr ? body_ : nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

// --- PullBeam ------------------------------------------------------------

PullBeam::PullBeam() : rebuildTimer(NewTimer(50, true)) {}

bool PullBeam::SetTarget(const DragHandle& handle) {
  target = handle;
  // One hundredth of the 50 ms period is 0.5, which the cast cuts to 0. The beam is therefore due
  // at the next tick instead of a full period after the grab.
  rebuildTimer.remaining = static_cast<int32_t>(rebuildTimer.duration * 0.01f);
  rebuildTimer.done = false;
  return rebuildTimer.remaining <= 0;
}

void PullBeam::Tick(float factor, ZelCanvas& canvas, const DishEngine& dish) {
  if (target.Empty()) {
    points.clear();
    return;
  }
  // The factor is the dish's speed, so the beam flickers slower in a slowed dish: a 16 ms frame at
  // 0.5 counts as 8. Fractions of a millisecond are cut off.
  const int32_t step = static_cast<int32_t>(FrameMs() * factor);
  if (rebuildTimer.Update(step)) Update(canvas, dish);
}

void PullBeam::Update(ZelCanvas& canvas, const DishEngine& dish) {
  // Emptied before the checks, so a target that has gone leaves no old beam behind.
  points.clear();
  const b2Body* body = target.Resolve(dish);
  DrawLayer* main = canvas.FindLayer("main");
  if (body == nullptr || main == nullptr) return;
  const Cursor* cursor = dish.Objects().cursor;
  const Vector2 pointer = cursor != nullptr ? cursor->position : Vector2();
  const Vector2 m = ToVector(canvas.ScreenToLayer(Vec2f{pointer.x, pointer.y}, main));
  const Vector2 t = ToVector(body->GetPosition());
  const float dx = m.x - t.x;
  const float dy = m.y - t.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // From the pointer toward the target.
  const float heading = std::atan2(dy, dx) + 180.0f * kDegToRad;
  points.push_back(m);
  Vector2 base = m;
  // Whole steps only: a length of 50 gives 2 inner points, and below 22 there are none. Build
  // draws the remaining stretch to the body.
  const int steps = static_cast<int>(length / kBeamStep);
  for (int i = 0; i < steps; ++i) {
    // With random values from 0 to 1, a step is 0.8 to 1.2 times the base length, that is 17.6 to
    // 26.4 units.
    const float stepLength = kBeamStep * (1.0f + GameRandom::Next() * 0.4f - 0.2f);
    base = {base.x + std::cos(heading) * stepLength, base.y + std::sin(heading) * stepLength};
    const float reach = GameRandom::Next() * kBeamJitter;
    const float turn = static_cast<float>(static_cast<int>(GameRandom::Next() * 359.0f)) * kDegToRad;
    // The jitter goes into the stored point and not into base, so the walk stays on the straight
    // line and the deviations do not add up.
    points.push_back({base.x + std::cos(turn) * reach, base.y + std::sin(turn) * reach});
  }
}

void PullBeam::Build(DrawLayer& layer, const DishEngine& dish) {
  const b2Body* body = target.Resolve(dish);
  if (body == nullptr || points.empty()) return;
  const Options* settings = dish.Objects().options;
  const bool stripes = settings != nullptr && settings->GetBool("trans_pride");
  SetHexColour(layer, 0x55cdfc);
  const int count = static_cast<int>(points.size());
  for (int i = 1; i < count; ++i) {
    if (stripes) SetHexColour(layer, StripeColor(i - 1));
    // The beam widens toward the body: with 4 points the segments are 3, 4 and 5 wide, and the
    // closing one below is 6.
    const float width = 2.0f + 4.0f * static_cast<float>(i) / static_cast<float>(count);
    DrawThickSegment(layer, true, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width);
  }
  // Read at every draw, unlike the points, so the end stays attached to a moving body between two
  // rebuilds.
  const Vector2 t = ToVector(body->GetPosition());
  DrawThickSegment(layer, true, points.back().x, points.back().y, t.x, t.y, 6.0f);
}

int PullBeam::StripeColor(int index) {
  if (index % 2 != 0) return 0xf7a8b8;
  return index % 4 == 0 ? 0x55cdfc : 0xffffff;
}

// --- CreatureDragTool ----------------------------------------------------

void CreatureDragTool::Build() {
  hovering = false;
  grabbed.Clear();
  pullBeam = PullBeam();
  closedHand = LoadImageAsset("gfx/controls/cursor_pullcreature_closed.png");
  openHand = LoadImageAsset("gfx/controls/cursor_pullcreature_open.png");
}

// Estimates the length without a square root, from the larger and the smaller side. For (30, 40)
// it gives about 52.3 where the exact length is 50, which is close enough for comparing with
// kReach.
float CreatureDragTool::FastDistance(const Vector2& d) {
  const float ax = std::fabs(d.x);
  const float ay = std::fabs(d.y);
  return (1007.0f * std::max(ax, ay) + 441.0f * std::min(ax, ay)) / 1024.0f;
}

// Tests the exact shapes under the pointer. Later matches replace earlier ones, and branches are
// tried after items, so a creature lying over an item wins. It can also change the window's player
// creature, so it is called for a press and not for mere hovering.
DragHandle CreatureDragTool::PickAt(DishEngine& dish, const Vector2& m, GameWindow& window) {
  DragHandle picked;
  const b2Vec2 point(m.x, m.y);
  for (const auto& item : dish.items) {
    if (item->body == nullptr || item->dead) continue;
    for (const b2Fixture* fixture = item->body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      if (fixture->TestPoint(point)) {
        picked = DragHandle::OfItem(*item);
        // Leaves the fixture loop only; the remaining items are still tried.
        break;
      }
    }
  }
  Creature* owner = nullptr;
  for (const auto& each : dish.creatures) {
    auto* creature = dynamic_cast<Creature*>(each.get());
    if (creature == nullptr || creature->IsDestroyed()) continue;
    for (Branch* branch : creature->branches) {
      if (Detached(*branch) || !branch->TestPoint(m)) continue;
      picked = DragHandle::OfBranch(*creature, *branch);
      owner = creature;
    }
  }
  // Grabbing another creature while the camera follows one hands it the camera.
  if (owner != nullptr && dish.camera && !dish.camera->FollowTargets().empty()) window.SetPlayerCreature(owner);
  return picked;
}

void CreatureDragTool::Update(DishEngine* dish, ZelCanvas& canvas) {
  const Vector2 m = ToVector(canvas.MouseOnLayer("main"));
  hovering = false;
  GameWindow* window = CurrentGameWindow(objects_);
  if (dish == nullptr || !dish->live || window == nullptr) {
    // Nothing stays held across editing: the bodies are rebuilt meanwhile.
    grabbed.Clear();
    pullBeam.ClearTarget();
    return;
  }
  // Done before any new grab, so that a body which died since the last update is let go here. For
  // an empty handle the clearing changes nothing.
  if (grabbed.Resolve(*dish) == nullptr) {
    grabbed.Clear();
    pullBeam.ClearTarget();
  }
  const Level* level = window->PlayedLevel();
  const bool allowed = level != nullptr && level->GetFlag("can_drag");
  const Cursor* cursor = objects_.cursor;
  const bool pressed = cursor != nullptr && cursor->left.hit;
  // A cursor already taken by a menu blocks new grabs, but a body held from before is still pulled
  // further down.
  if (allowed && cursor != nullptr && !cursor->IsUsed()) {
    DragHandle hovered;
    if (Creature* player = window->Player()) {
      // Starting at the reach makes it the limit as well: the nearest of the player's branches
      // wins, and one at exactly 90 does not count.
      float nearest = kReach;
      for (Branch* branch : player->branches) {
        if (branch->body == nullptr) continue;
        const Vector2 position = branch->GetPosition();
        const float distance = FastDistance({m.x - position.x, m.y - position.y});
        if (distance < nearest) {
          nearest = distance;
          hovered = DragHandle::OfBranch(*player, *branch);
          hovering = true;
        }
      }
    }
    if (pressed) {
      DragHandle picked = PickAt(*dish, m, *window);
      // A direct hit goes first. The nearest branch is the fallback, so a press close to the
      // player's creature still takes hold of it.
      if (picked.Empty()) picked = hovered;
      if (!picked.Empty()) {
        grabbed = picked;
        pullBeam.SetTarget(grabbed);
      }
    }
  }
  // A click that began and ended between two updates is a press without a
  // release: the button is up, so nothing stays held.
  if (cursor != nullptr && (cursor->left.released || !cursor->left.down)) {
    grabbed.Clear();
    pullBeam.ClearTarget();
  }
  // The level's flag is asked again here, so a held body gets no force while dragging is not
  // allowed.
  if (b2Body* body = allowed ? grabbed.Resolve(*dish) : nullptr) {
    const Vector2 position = ToVector(body->GetPosition());
    const b2Vec2 force((m.x - position.x) * kForcePerUnit, (m.y - position.y) * kForcePerUnit);
    // Box2D clears forces after a step, so the pull has to be applied again at each update. The
    // second argument wakes a sleeping body, which would otherwise ignore it.
    body->ApplyForceToCenter(force, true);
    DebugForce record;
    record.Set(b2Vec2(m.x, m.y), body->GetPosition(), 1);
    dish->physics->debugForces.push_back(record);
    if (auto* camera = dynamic_cast<DishCamera*>(dish->camera.get())) camera->camera.HoldGrabThisUpdate();
  }
  // Comes after all grabbing and releasing, so a target cleared in this update empties the beam at
  // once.
  pullBeam.Tick(dish->Speed(), canvas, *dish);
}

void CreatureDragTool::Render(ZelCanvas& canvas, const DishEngine* dish) {
  if (DrawLayer* hud = canvas.FindLayer("hud")) {
    hud->SetColor(1.0f, 1.0f, 1.0f);
    hud->SetAlpha(1.0f);
    // The mixed operands make a temporary ImageRef here; binding it to a const reference keeps it
    // alive until the block ends.
    const ImageRef& hand = !grabbed.Empty() ? closedHand : (hovering ? openHand : nullptr);
    const Cursor* cursor = objects_.cursor;
    if (hand && cursor != nullptr) {
      hud->DrawImageAt(hand.get(), cursor->position.x - kHandOffset, cursor->position.y - kHandOffset);
    }
  }
  DrawLayer* back = canvas.FindLayer("main_back");
  if (back != nullptr && dish != nullptr) pullBeam.Build(*back, *dish);
}
