/*
 * Steers the camera: each Update gathers key panning, mouse drag, mouse look and the followed
 * targets into one position and zoom, and Apply eases the canvas towards them. The anchor is the
 * smoothed centre of what is followed, and the other vectors are offsets added to it in Apply.
 * Dead targets are dropped before Frame reads the list, and Frame measures against the view box
 * that the previous Apply left. The flags for locked keys, dragging and wheel zoom hold for one
 * update and then fall back to their normal value.
 */
#include "render/Camera.h"

#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/data/Numbers.h"
#include "platform/KeyCodes.h"
#include "render/CameraAttractor.h"
#include "render/CameraCanvas.h"
#include "render/CameraTarget.h"
#include "render/DrawLayer.h"

namespace {

constexpr int kKeyShift = KeyCode::kShift, kKeyControl = KeyCode::kCtrl;
constexpr int kKeyPadPlus = KeyCode::kPadPlus, kKeyPadMinus = KeyCode::kPadMinus;

struct CameraLiveQuery {
  static constexpr SharedSlot kSlot = SharedSlot::kCameraLiveQuery;
  std::function<bool()> ask;
};

// The query is held in the app state, so cameras share one and setting it replaces the previous
// one.
std::function<bool()>& LiveQuery() { return appState->Owned<CameraLiveQuery>().ask; }

Vector2 ToVector(Vec2f v) { return {v.x, v.y}; }
Vec2f ToVec(const Vector2& v) { return {v.x, v.y}; }

}  // namespace

float Camera::RateFactor() const { return objects_.timeKeeper ? objects_.timeKeeper->frameScale : 1.0f; }

void Camera::SetLiveQuery(std::function<bool()> query) { LiveQuery() = std::move(query); }

void Camera::SetTarget(CameraTarget* body) {
  // Replaces the whole list. With null nothing is followed, Update skips Frame and the anchor
  // stays where it is.
  targets.clear();
  if (body != nullptr) targets.push_back(body);
}

// The list holds plain pointers and takes no ownership, so an attractor has to live as long as it
// is listed.
void Camera::AddAttractor(CameraAttractor* attractor) { attractors.push_back(attractor); }

CameraCreature* Camera::TargetCreature() const {
  for (const CameraTarget* t : targets) {
    if (t->BelongsToBranch()) return t->OwningCreature();
  }
  return nullptr;
}

void Camera::Update() {
  const float rate = RateFactor();
  UpdateAttractors();
  PanWithKeys(rate);
  Drag();
  DropDeadTargets();
  mouse_ = Vector2();
  if (mouseLook && canvas_ != nullptr && objects_.cursor) {
    const Vec2f screen = canvas_->ScreenSize();
    // On a screen 1280 wide, a cursor at x 1000 gives -360 and one in the centre gives 0.
    mouse_ = {screen.x * 0.5f - objects_.cursor->position.x, screen.y * 0.5f - objects_.cursor->position.y};
  }
  ZoomInput(rate);
  if (!targets.empty()) Frame();
  if (Key::Down("", kKeyShift) && Key::Down("", KeyCode::kC)) LogDebugLine();
  Apply();
}

void Camera::UpdateAttractors() {
  for (CameraAttractor* a : attractors) {
    // Frame resets this timer while the attractor is in reach, so it runs out some time after the
    // targets have left.
    if (a->active && a->timer.Update()) a->active = false;
  }
}

void Camera::PanWithKeys(float rate) {
  const float step = panSpeed * rate;
  if (!Key::Down("", kKeyShift) && !Key::Down("", kKeyControl) && !keysLocked_) {
    // Apply negates the anchor but adds player as it is, so raising player.x works like lowering
    // anchor.x.
    if (Key::Down("", KeyCode::kA)) player.x += step;
    if (Key::Down("", KeyCode::kD)) player.x -= step;
    if (Key::Down("", KeyCode::kW)) player.y += step;
    if (Key::Down("", KeyCode::kS)) player.y -= step;
  }
  keysLocked_ = false;
}

void Camera::Drag() {
  Cursor* cursor = objects_.cursor;
  if (grabEnabled_ && cursor != nullptr && canvas_ != nullptr) {
    if (cursor->left.hit && !cursor->IsUsed()) grabPoint_ = ToVector(canvas_->MouseOnLayer("main"));
    // A zero grab point means that no drag is under way, so a press that something else used does
    // not move the view.
    if (cursor->left.down && !grabPoint_.IsZero()) {
      Vector2 d = ToVector(canvas_->MouseOnLayer("main")).SubtractVector(grabPoint_).MultiplyScalar(100);
      // A sudden jump of the mouse (a warp, a lost frame) is not a drag.
      if (FastDistanceXY(d.x - grab_.x, d.y - grab_.y) > 10000) d = grab_;
      grab_ = d;
    }
  }
  // When the drag ends its offset moves into player. The sum used by Apply stays the same, so the
  // view remains where it was dragged.
  if ((cursor != nullptr && cursor->left.released) || !grabEnabled_) {
    player.AddVector(grab_);
    grab_ = Vector2();
    grabPoint_ = Vector2();
  }
  grabEnabled_ = true;
}

void Camera::DropDeadTargets() {
  // Targets that belong to no branch have no life to check and stay in the list.
  std::erase_if(targets, [](const CameraTarget* t) { return t->BelongsToBranch() && !t->IsLivingBranch(); });
}

void Camera::ZoomInput(float rate) {
  const float zstep = zoomRate * rate;
  if (Key::Down("", kKeyPadMinus)) zoom += zoomRate * 0.5f;
  if (Key::Down("", kKeyPadPlus)) zoom -= zoomRate * 0.5f;
  // A zoom of -1 stands for "not set" and takes over the canvas's current zoom.
  if (zoom == -1.0f && canvas_ != nullptr) zoom = canvas_->Zoom();
  if (wheelZoom_ && objects_.cursor) {
    const int w = objects_.cursor->wheel;
    // Only the wheel's direction counts: a reading of 3 changes the zoom as much as a reading of
    // 1.
    zoom -= static_cast<float>((w > 0) - (w < 0)) * zstep;
  }
  wheelZoom_ = true;
}

void Camera::Frame() {
  points_.clear();
  for (const CameraTarget* t : targets)
    points_.push_back(t->BelongsToBranch() ? t->CreatureCenter() : t->BodyPosition());
  Box targetBox;  // around the framed points
  BoxAroundPoints(targetBox, points_);
  // Grown just to test which attractors are near; the Shrink below undoes it before the box is
  // used for framing.
  targetBox.Grow(550);
  bool added = false;
  for (CameraAttractor* a : attractors) {
    if (targetBox.ContainsPoint(a->position)) {
      a->active = true;
      a->timer.Reset();
      points_.push_back(a->position);
      added = true;
    } else if (a->active) {
      // Out of reach but still active: it stays in the framing until its timer ends, so the view
      // does not jump as soon as the targets move off.
      points_.push_back(a->position);
      added = true;
    }
  }
  targetBox.Shrink(550);
  // Keeps the box of the followed bodies alone, since targetBox is rebuilt with the attractors
  // next.
  const Box followed = targetBox;
  if (added) BoxAroundPoints(targetBox, points_);
  Vector2 c = Vector2::Add(targetBox.pos, targetBox.size.ScaledCopy(0.5f));
  if (added) c = KeepInView(c, followed);
  // Covers a quarter of the remaining way on each update: an anchor at 100 heading for 200 moves
  // to 125.
  anchor.SubtractVector(Vector2::Subtract(anchor, c).MultiplyScalar(0.25f));
  if (targets.size() >= 2) {
    targetBox.Grow(130);
    // The zoom rises while the box grown by 90 (130 - 40) does not fit the view, and falls once
    // the box grown by 170 does. Between the two it rests, which keeps it from swinging back and
    // forth. Grow and Shrink change the box they are called on, hence the copies.
    const Box outerBox = targetBox.Copy().Grow(40);
    const Box innerBox = targetBox.Copy().Shrink(40);
    if (!viewBox_.ContainsBox(innerBox)) {
      zoom += 0.07f;
    } else if (viewBox_.ContainsBox(outerBox)) {
      zoom -= 0.07f;
    }
  }
}

// An attractor pulls the framing only so far that the followed bodies stay
// that margin inside the view: a lone creature far from a beacon would
// otherwise sit at the edge of the screen or beyond it.
Vector2 Camera::KeepInView(const Vector2& centre, const Box& followed) const {
  constexpr float kMargin = 130;
  const Vector2 middle = Vector2::Add(followed.pos, followed.size.ScaledCopy(0.5f));
  auto limit = [](float c, float m, float view, float extent) {
    view = std::fabs(view);
    // A view size of 0 means that UpdateViewBox has not measured one, so there is nothing to limit
    // against.
    if (view == 0) return c;
    // A view of 1000 with bodies spanning 200 gives 400 - 130 = 270, the furthest the centre may
    // lie from their middle. When the bodies nearly fill the view the reach is 0 and the centre
    // stays on the middle.
    const float reach = std::max(0.0f, (view - extent) * 0.5f - kMargin);
    return std::clamp(c, m - reach, m + reach);
  };
  return {limit(centre.x, middle.x, viewBox_.size.x, followed.size.x),
          limit(centre.y, middle.y, viewBox_.size.y, followed.size.y)};
}

void Camera::LogDebugLine() const {
  Log("CAMERA     zoom " + NumberText(zoom) + "    anchor " + anchor.ToString(true) + "    player " +
      player.ToString(true) + "    grab " + grab_.ToString(true) + "    mouse " + mouse_.ToString(true) + "    focus " +
      focus.ToString(true));
}

void Camera::Apply() {
  if (canvas_ == nullptr) return;
  const Vector2 previous = ToVector(canvas_->CameraPosition());
  float s = 1;
  Vec2f p{1, 1};
  if (const DrawLayer* main = canvas_->FindLayer("main")) {
    s = main->scale;
    p = main->parallax;
  }
  Vector2 camera(-anchor.x * s / p.x, -anchor.y * s / p.y);
  camera.AddVector(player).AddVector(grab_).AddVector(mouse_).AddVector(focus);
  // The focus offset lasts one update and has to be set again to hold.
  focus = Vector2();
  // At a rate factor of 1 each update covers 15% of the remaining distance. At a factor of 7 this
  // is 1.05, which would overshoot, so the branch below jumps straight to the goal.
  const float a = RateFactor() * 0.15f;
  if (firstUpdate_) {
    firstUpdate_ = false;
    canvas_->SetCameraPosition(ToVec(camera));
  } else if (a >= 1) {
    canvas_->SetCameraPosition(ToVec(camera));
  } else {
    canvas_->SetCameraPosition(ToVec(Vector2::Add(previous, Vector2::Subtract(camera, previous).MultiplyScalar(a))));
  }
  // std::clamp needs an upper bound no lower than the lower one, so a maxZoom below 0.5 is raised
  // to 0.5.
  zoom = std::clamp(zoom, 0.5f, std::max(0.5f, maxZoom));
  // The extra 3.5 goes into the goal and not into zoom, so the view eases back by itself once the
  // query gives false.
  const float target = zoom + ((LiveQuery() && LiveQuery()()) ? 3.5f : 0.0f);
  canvas_->SetZoom(canvas_->Zoom() + (target - canvas_->Zoom()) * a);
  UpdateViewBox();
}

void Camera::UpdateViewBox() {
  if (canvas_ == nullptr) return;
  const DrawLayer* main = canvas_->FindLayer("main");
  if (main == nullptr) return;
  const Affine2D& m = main->Matrix();
  const Vec2f screen = canvas_->ScreenSize();
  // A screen 1280 wide with a matrix scale of 2 shows 640 layer units; a scale of 0 gives size 0
  // instead of a division by zero.
  viewBox_.size = {m.ix != 0 ? screen.x / m.ix : 0.0f, m.jy != 0 ? screen.y / m.jy : 0.0f};
  viewBox_.pos = ToVector(canvas_->ScreenToLayer({0, 0}, main));
}

void BoxAroundPoints(Box& box, const std::vector<Vector2>& points) {
  box.pos = Vector2();
  box.size = Vector2();
  if (points.empty()) return;
  // Starting from the first point keeps the origin out of the box: (10, 20) and (30, 5) give
  // position (10, 5) and size (20, 15). With no points the box stays zero.
  Vector2 lo = points.front(), hi = points.front();
  for (size_t i = 1; i < points.size(); ++i) {
    lo.x = std::min(lo.x, points[i].x);
    lo.y = std::min(lo.y, points[i].y);
    hi.x = std::max(hi.x, points[i].x);
    hi.y = std::max(hi.y, points[i].y);
  }
  box.pos = lo;
  box.size = Vector2::Subtract(hi, lo);
}
