/*
 * Runs a sprite's behaviours, draws it with its children, and reports when it gains or loses work.
 * Draw calls Update itself, and the clock check in Update lets a sprite be both ticked and drawn
 * without running its behaviours twice. A sprite owns its children and behaviours, while parent,
 * layer and watcher are plain pointers. Code that changes the behaviour list must end in TellWork,
 * or a SpriteTickList would go on skipping or visiting the sprite wrongly.
 */
#include "render/sprites/ZelSprite.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GfxTypes.h"
#include "render/sprites/CircleSprite.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"
#include "render/LayerCanvas.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpriteClock.h"
#include "render/sprites/TextSprite.h"

ZelSprite::ZelSprite(int kind) : kind_(kind) {}
ZelSprite::~ZelSprite() = default;

void ZelSprite::Update() {
  if (behaviors_.empty()) return;
  const int64_t clock = SpriteClock::Now();
  if (clock == lastBehaviorTime_) return;
  lastBehaviorTime_ = clock;
  finishedBehaviors_.clear();
  const float frameMs = SpriteClock::FrameMs();
  const float frameScale = SpriteClock::FrameScale();
  // By index: a behaviour's run may not grow the list, but stay safe if it does.
  for (size_t i = 0; i < behaviors_.size(); ++i) {
    SpriteBehavior* b = behaviors_[i].get();
    b->Update();
    // A behaviour that has set lastTime to this clock itself keeps its own phase and wave.
    // Otherwise the phase, in degrees, moves on after the run, so the run saw the wave of the tick
    // before. Speed 10 with a 20 ms frame and a frame scale of 1 adds 2 degrees.
    if (b->lastTime != clock) {
      b->phase = std::fmod(b->phase + b->speed * frameMs * 0.01f * frameScale, 360.0f);
      b->wave = std::sin(b->phase * 0.017453292f);
      b->lastTime = clock;
    }
    if (b->Finished()) finishedBehaviors_.push_back(b);
  }
  // Removal waits until the loop is over, so its indices stay valid. Each pointer is looked up
  // again, since the list may have changed, and one no longer found is skipped. Follow-ups join at
  // the end and first run at a later clock.
  for (SpriteBehavior* done : finishedBehaviors_) {
    auto it = std::find_if(behaviors_.begin(), behaviors_.end(), [done](const auto& p) { return p.get() == done; });
    if (it == behaviors_.end()) continue;
    std::unique_ptr<SpriteBehavior> owned = std::move(*it);
    behaviors_.erase(it);
    for (auto& next : owned->followUps) AddBehavior(std::move(next));
  }
  finishedBehaviors_.clear();
  TellWork();
}

// Notes the present state without reporting it, so the new watcher must read HasWork itself, as
// SpriteTickList::Add does.
void ZelSprite::SetWorkWatcher(SpriteWorkWatcher* watcher) {
  workWatcher_ = watcher;
  workTold_ = HasWork();
}

void ZelSprite::FollowEachTick() {
  followsEachTick_ = true;
  TellWork();
}

// Reports changes only; workTold_ is updated before the call, so a nested TellWork does not repeat
// the report.
void ZelSprite::TellWork() {
  if (workWatcher_ == nullptr || HasWork() == workTold_) return;
  workTold_ = HasWork();
  workWatcher_->SpriteWorkChanged(*this, workTold_);
}

bool ZelSprite::PointOnScreen(DrawLayer& drawLayer, Vector2 point, float margin) {
  if (drawLayer.canvas == nullptr) return true;
  return drawLayer.canvas->IsOnScreen(drawLayer, Vec2f{point.x, point.y}, margin);
}

// With local, the point is the origin, for callers such as Draw that have already moved the matrix
// to the sprite. The margin is the larger side but at least 200: a size of 300 by 80 gives 300.
bool ZelSprite::IsOnScreen(DrawLayer& drawLayer, bool local) {
  Vector2 point = local ? Vector2{0, 0} : Vector2{x + framing.offset.x, y + framing.offset.y};
  const float margin = std::max({size.x, size.y, 200.0f});
  return PointOnScreen(drawLayer, point, margin);
}

void ZelSprite::Draw(DrawLayer* given, bool withChildren) {
  if (given != nullptr) layer = given;
  if (layer == nullptr) return;
  DrawLayer& target = *layer;
  // Runs before the matrix is built and before the screen test, so movement shows in this draw and
  // sprites off screen keep moving.
  Update();
  target.PushMatrix();
  target.Translate(x + framing.offset.x, y + framing.offset.y);
  target.Rotate(rotation);
  // Line end points are already in layer units: lines take no scale or flip.
  if (kind_ != SpriteKind::Line) {
    // A scale of 2 with stretchX 1.5 and flipX gives -3 across and 2 down.
    target.Scale(scale * framing.stretchX * (framing.flipX ? -1.0f : 1.0f), scale * (framing.flipY ? -1.0f : 1.0f));
  }
  // Children skip the screen test, so the root decides for its whole tree: when it is off screen,
  // none of them is drawn.
  if (target.screenSpace || target.persistent || parent_ != nullptr || alwaysDraw || IsOnScreen(target, true)) {
    const bool handDown = highlighted_;
    target.SetBlendMode(blendMode == SpriteBlend::Additive ? BlendMode::Additive : BlendMode::Alpha);
    if (color.alpha > 0) DrawSelf(target);
    // Reset before the children, so an additive parent does not pass its blending on.
    target.SetBlendMode(BlendMode::Alpha);
    if (withChildren) {
      // DrawSelf consumed the one-draw highlight; the children still get it in this draw.
      const bool left = highlighted_;
      highlighted_ = handDown || left;
      DrawChildren(target);
      highlighted_ = left;
    }
  }
  target.PopMatrix();
}

void ZelSprite::DrawChildren(DrawLayer& given) {
  for (auto& owned : children_) {
    ZelSprite& child = *owned;
    DrawLayer* target;
    if (childrenUseParentLayer) {
      target = layer != nullptr ? layer : &given;
      child.layer = target;
    } else {
      target = child.layer != nullptr ? child.layer : &given;
    }
    target->PushMatrix();
    // Another layer has its own matrix; taking over the current one places the child relative to
    // its parent. The pop restores that layer.
    if (target != &given) target->SetMatrix(given.Matrix());
    child.highlighted_ = highlighted_;
    // Overwrites the child's stored alpha, so a parent at 0 hides its whole tree.
    child.color.alpha = color.alpha;
    child.Draw(target, true);
    target->PopMatrix();
  }
}

void ZelSprite::ApplyTintOf(DrawLayer& drawLayer, const ZelColor& base) const {
  if (tint.alpha > 0) {
    const float t = tint.alpha;
    drawLayer.SetColor(base.rgb.x + (tint.rgb.x - base.rgb.x) * t, base.rgb.y + (tint.rgb.y - base.rgb.y) * t,
                       base.rgb.z + (tint.rgb.z - base.rgb.z) * t, base.alpha);
  } else {
    SetDrawColor(drawLayer, base);
  }
}

ZelSprite* ZelSprite::AddChild(std::unique_ptr<ZelSprite> child) {
  if (!child) return nullptr;
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

namespace {
// The behaviour's sprite references, and its OnAttach.
void Attach(ZelSprite& sprite, SpriteBehavior& b) {
  b.sprite = &sprite;
  switch (sprite.Kind()) {
    case SpriteKind::Line: b.line = dynamic_cast<LineSprite*>(&sprite); break;
    case SpriteKind::Circle: b.circle = dynamic_cast<CircleSprite*>(&sprite); break;
    case SpriteKind::Poly: b.poly = dynamic_cast<PolySprite*>(&sprite); break;
    case SpriteKind::Graphic: b.graphic = dynamic_cast<GraphicSprite*>(&sprite); break;
    case SpriteKind::Text: b.text = dynamic_cast<TextSprite*>(&sprite); break;
    default: break;
  }
  // Last, so that OnAttach can use the references set above.
  b.OnAttach();
}
}  // namespace

// OnAttach runs before the behaviour is in the list. The returned pointer is good until the
// behaviour finishes or is removed.
SpriteBehavior* ZelSprite::AddBehavior(std::unique_ptr<SpriteBehavior> behavior) {
  if (!behavior) return nullptr;
  Attach(*this, *behavior);
  behaviors_.push_back(std::move(behavior));
  TellWork();
  return behaviors_.back().get();
}

// Runs OnAttach again, but only for a behaviour this sprite owns; others are ignored.
void ZelSprite::ReattachBehavior(SpriteBehavior* behavior) {
  for (auto& b : behaviors_) {
    if (b.get() == behavior) Attach(*this, *behavior);
  }
}

SpriteBehavior* ZelSprite::TryAddBehavior(std::unique_ptr<SpriteBehavior> behavior) {
  return behavior ? AddBehavior(std::move(behavior)) : nullptr;
}

// Unlike a finished behaviour, one removed here does not hand on its follow-ups.
void ZelSprite::RemoveBehaviorsNamed(const std::string& name) {
  std::erase_if(behaviors_, [&](const auto& b) { return b->name == name; });
  TellWork();
}

// Goes one level deep: grandchildren are not included. The pointers stay owned by the tree.
std::vector<ZelSprite*> ZelSprite::SelfAndChildren() {
  std::vector<ZelSprite*> out;
  out.reserve(children_.size() + 1);
  out.push_back(this);
  for (auto& c : children_) out.push_back(c.get());
  return out;
}
