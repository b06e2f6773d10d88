#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class DrawLayer;
class SpriteBehavior;
class ZelSprite;

// Hears when a sprite comes to have work at each tick of the frame clock
// (behaviours, or something it follows) or stops having it, so that an
// owner ticking many sprites can pass the idle ones without touching them.
class SpriteWorkWatcher {
 public:
  virtual void SpriteWorkChanged(ZelSprite& sprite, bool hasWork) = 0;

 protected:
  ~SpriteWorkWatcher() = default;
};

// The sprite kinds; the number is also the JSON "type".
namespace SpriteKind {
constexpr int Poly = 0;
constexpr int Circle = 1;
constexpr int Line = 2;
constexpr int Graphic = 3;
constexpr int Text = 4;
}  // namespace SpriteKind

// Blend modes a sprite draws with.
namespace SpriteBlend {
constexpr int Alpha = 1;     // source over
constexpr int Additive = 2;  // added
}  // namespace SpriteBlend

// How a sprite's drawing sits about its position: moved by `offset`,
// widened by `stretchX` on top of the scale (not for lines), mirrored.
struct SpriteFraming {
  Vector2 offset;  // added to the position when drawing and culling
  float stretchX = 1;
  bool flipX = false;
  bool flipY = false;
};

// The base of every drawable scene object: a transform, a colour and tint,
// a blend mode, children drawn in its frame and behaviours that animate it
// once per tick of the frame clock. A sprite owns its children and its
// behaviours; its parent and `layer` point at objects owned elsewhere.
class ZelSprite {
 public:
  virtual ~ZelSprite();
  ZelSprite(const ZelSprite&) = delete;
  ZelSprite& operator=(const ZelSprite&) = delete;

  // Runs the behaviours once per frame-clock tick (fixture kinds first follow their body).
  virtual void Update();
  // Whether the sprite's anchor (its origin when `local`, the matrix then
  // holding its placement) lands on the screen with the culling margin.
  // Without a canvas behind the layer everything counts as visible.
  virtual bool IsOnScreen(DrawLayer& layer, bool local);
  // Draws the kind's own graphic in the sprite's frame.
  virtual void DrawSelf(DrawLayer& layer) = 0;
  // Writes the kind's own JSON keys.
  virtual void WriteJson(nlohmann::ordered_json& object) const = 0;

  // Draws into `layer`, or into the stored layer when it is null; nothing
  // without either. The given layer becomes the stored one.
  void Draw(DrawLayer* layer, bool withChildren = true);
  // Draws the children, each placed in this sprite's frame.
  void DrawChildren(DrawLayer& layer);
  // The layer's draw colour from `color` mixed toward `tint` by the tint's alpha.
  void ApplyTint(DrawLayer& layer) const { ApplyTintOf(layer, color); }
  // The same for another base colour (a highlighted poly).
  void ApplyTintOf(DrawLayer& layer, const ZelColor& base) const;

  // Takes the child (nullptr does nothing) and sets its parent; returns it.
  ZelSprite* AddChild(std::unique_ptr<ZelSprite> child);
  // Attaches the behaviour: sets its sprite references, runs its OnAttach
  // and appends it. Returns it (nullptr for none).
  SpriteBehavior* AddBehavior(std::unique_ptr<SpriteBehavior> behavior);
  // Runs OnAttach again on a behaviour already attached to this sprite.
  void ReattachBehavior(SpriteBehavior* behavior);
  // AddBehavior of a behaviour that exists; returns it or nullptr.
  SpriteBehavior* TryAddBehavior(std::unique_ptr<SpriteBehavior> behavior);
  // Drops every attached behaviour of that name.
  void RemoveBehaviorsNamed(const std::string& name);
  // This sprite followed by its direct children.
  std::vector<ZelSprite*> SelfAndChildren();
  // SpriteKind, fixed by the class.
  int Kind() const { return kind_; }
  // Whether it follows a physics fixture (its JSON then carries "fixid").
  bool FixtureBound() const { return fixtureBound_; }
  // Highlights the next draw (handed down to the children); the draw clears it.
  void Highlight(bool on = true) { highlighted_ = on; }
  bool IsHighlighted() const { return highlighted_; }
  // Behaviour names read with the sprite (JSON "behav"), attached when the
  // owner asks (LoadBehaviorsFromJson).
  const std::vector<std::string>& BehaviorNames() const { return behaviorNames_; }
  void SetBehaviorNames(std::vector<std::string> names) { behaviorNames_ = std::move(names); }
  // Owners drop a marked sprite instead of drawing it.
  void MarkRemoved() { removed_ = true; }
  bool IsRemoved() const { return removed_; }
  // The children, drawn after the sprite in its frame, each with this sprite as its parent.
  const std::vector<std::unique_ptr<ZelSprite>>& Children() const { return children_; }
  // The sprite whose child this is (set by AddChild), or none.
  ZelSprite* Parent() const { return parent_; }
  // The attached behaviours, run in order.
  const std::vector<std::unique_ptr<SpriteBehavior>>& Behaviors() const { return behaviors_; }
  // Whether Update does anything: behaviours to run, or a body or joint to follow.
  bool HasWork() const { return followsEachTick_ || !behaviors_.empty(); }
  // The one watcher told of every change of HasWork (none: nobody is told).
  void SetWorkWatcher(SpriteWorkWatcher* watcher);

  // Transform accessors; rotation in degrees.
  void SetPosition(float px, float py) {
    x = px;
    y = py;
  }
  void SetPositionFromVector(const Vector2& v) {
    x = v.x;
    y = v.y;
  }
  void MoveBy(float dx, float dy) {
    x += dx;
    y += dy;
  }
  Vector2 GetPosition() const { return {x, y}; }
  float GetX() const { return x; }
  float GetY() const { return y; }
  void SetRotation(float degrees) { rotation = degrees; }
  void Rotate(float degrees) { rotation += degrees; }
  float GetRotation() const { return rotation; }
  void SetScale(float s) { scale = s; }
  void ScaleBy(float f) { scale *= f; }
  float GetScale() const { return scale; }

  // The sprite and its tree as JSON.
  nlohmann::ordered_json ToJson() const;

  // First, beside the vtable pointer: what a creature's step sets on its
  // muscles' lines and jets' limbs each step (scale, colour, the children),
  // so that in a crowd the step loads fewer of such a sprite's lines.
  float x = 0, y = 0;  // position in layer units
  float rotation = 0;  // degrees; positive turns counter-clockwise on the y-down screen
  float scale = 1;     // uniform scale (lines: thickness only)
  ZelColor color;      // fill colour and opacity

 private:
  std::vector<std::unique_ptr<ZelSprite>> children_;

 public:
  Vector2 size;                         // width and height, for the culling margin
  std::string layerName;                // the draw layer the owner should use (JSON "layer")
  int blendMode = SpriteBlend::Alpha;   // 1 alpha blending, 2 additive
  ZelColor tint{1, 1, 1, 0};            // mixed into `color` by its alpha
  DrawLayer* layer = nullptr;           // stored by the last Draw that named one (not owned)
  SpriteFraming framing;                // offset, stretch and mirroring of the drawing
  bool alwaysDraw = false;              // skip the culling test
  bool childrenUseParentLayer = false;  // children draw into (and take) this sprite's layer
  int tag = 0;                          // the owner's number for the sprite (a room cell's, a placed tile's id)

 protected:
  explicit ZelSprite(int kind);
  // The culling test for a point of the layer and a margin.
  bool PointOnScreen(DrawLayer& layer, Vector2 point, float margin);
  // For kinds whose Update follows something (a body, a joint) at every tick.
  void FollowEachTick();
  // A fixture kind bound to its fixture.
  void MarkFixtureBound() { fixtureBound_ = true; }
  // The highlight of this draw, cleared for the next.
  bool TakeHighlight() { return std::exchange(highlighted_, false); }

 private:
  const int kind_;
  bool fixtureBound_ = false;
  bool highlighted_ = false;  // one draw's highlight, handed to the children
  std::vector<std::string> behaviorNames_;
  ZelSprite* parent_ = nullptr;
  std::vector<std::unique_ptr<SpriteBehavior>> behaviors_;
  bool removed_ = false;
  int64_t lastBehaviorTime_ = 0;                    // frame clock of the last behaviour run
  std::vector<SpriteBehavior*> finishedBehaviors_;  // scratch: finished during the current run
  SpriteWorkWatcher* workWatcher_ = nullptr;
  bool followsEachTick_ = false;
  bool workTold_ = false;  // HasWork as the watcher last heard it

  // Tells the watcher when HasWork changed since it last heard.
  void TellWork();
};
