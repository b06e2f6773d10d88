#include "render/Camera.h"

#include <algorithm>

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

std::function<bool()>& LiveQuery() { return appState->Owned<CameraLiveQuery>().ask; }

// 30 / the update rate: 1 at 30 updates per second.
float RateFactor() { return Shared().timeKeeper ? Shared().timeKeeper->frameScale : 1.0f; }

Vector2 ToVector(Vec2f v) { return {v.x, v.y}; }
Vec2f ToVec(const Vector2& v) { return {v.x, v.y}; }

}  // namespace

void Camera::SetLiveQuery(std::function<bool()> query) { LiveQuery() = std::move(query); }

void Camera::SetTarget(CameraTarget* body) {
  targets.clear();
  if (body != nullptr) targets.push_back(body);
}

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
  mouse = Vector2();
  if (mouseLook && canvas != nullptr && Shared().cursor) {
    const Vec2f screen = canvas->ScreenSize();
    mouse = {screen.x * 0.5f - Shared().cursor->position.x, screen.y * 0.5f - Shared().cursor->position.y};
  }
  ZoomInput(rate);
  if (!targets.empty() && autoFrame) Frame();
  autoFrame = true;
  if (Key::Down("", kKeyShift) && Key::Down("", KeyCode::kC)) LogDebugLine();
  Apply();
}

void Camera::UpdateAttractors() {
  for (CameraAttractor* a : attractors) {
    if (a->active && a->timer.Update()) a->active = false;
  }
}

void Camera::PanWithKeys(float rate) {
  const float step = panSpeed * rate;
  if (!Key::Down("", kKeyShift) && !Key::Down("", kKeyControl) && !keysLocked) {
    if (Key::Down("", KeyCode::kA)) player.x += step;
    if (Key::Down("", KeyCode::kD)) player.x -= step;
    if (Key::Down("", KeyCode::kW)) player.y += step;
    if (Key::Down("", KeyCode::kS)) player.y -= step;
  }
  keysLocked = false;
}

void Camera::Drag() {
  Cursor* cursor = Shared().cursor;
  if (grabEnabled && cursor != nullptr && canvas != nullptr) {
    if (cursor->left.hit && !cursor->IsUsed()) grabPoint = ToVector(canvas->MouseOnLayer("main"));
    if (cursor->left.down && !grabPoint.IsZero()) {
      Vector2 d = ToVector(canvas->MouseOnLayer("main")).SubtractVector(grabPoint).MultiplyScalar(100);
      // A sudden jump of the mouse (a warp, a lost frame) is not a drag.
      if (FastDistanceXY(d.x - grab.x, d.y - grab.y) > 10000) d = grab;
      grab = d;
    }
  }
  if ((cursor != nullptr && cursor->left.released) || !grabEnabled) {
    player.AddVector(grab);
    grab = Vector2();
    grabPoint = Vector2();
  }
  grabEnabled = true;
}

void Camera::DropDeadTargets() {
  removals.clear();
  for (CameraTarget* t : targets) {
    if (t->BelongsToBranch() && !t->IsLivingBranch()) removals.push_back(t);
  }
  for (CameraTarget* t : removals) {
    auto it = std::find(targets.begin(), targets.end(), t);
    if (it != targets.end()) targets.erase(it);
  }
}

void Camera::ZoomInput(float rate) {
  const float zstep = zoomRate * rate;
  if (Key::Down("", kKeyPadMinus)) zoom += zoomRate * 0.5f;
  if (Key::Down("", kKeyPadPlus)) zoom -= zoomRate * 0.5f;
  if (zoom == -1.0f && canvas != nullptr) zoom = canvas->Zoom();
  if (wheelZoom && Shared().cursor) {
    const int w = Shared().cursor->wheel;
    zoom -= static_cast<float>((w > 0) - (w < 0)) * zstep;
  }
  wheelZoom = true;
}

void Camera::Frame() {
  points_.clear();
  for (const CameraTarget* t : targets)
    points_.push_back(t->BelongsToBranch() ? t->CreatureCenter() : t->BodyPosition());
  BoxAroundPoints(targetBox, points_);
  targetBox.Grow(550);
  bool added = false;
  for (CameraAttractor* a : attractors) {
    if (targetBox.ContainsPoint(a->position)) {
      a->active = true;
      a->timer.Reset();
      points_.push_back(a->position);
      added = true;
    } else if (a->active) {
      points_.push_back(a->position);
      added = true;
    }
  }
  targetBox.Shrink(550);
  if (added) BoxAroundPoints(targetBox, points_);
  const Vector2 c = Vector2::Add(targetBox.pos, targetBox.size.ScaledCopy(0.5f));
  anchor.SubtractVector(Vector2::Subtract(anchor, c).MultiplyScalar(0.25f));
  if (targets.size() >= 2) {
    targetBox.Grow(130);
    outerBox = targetBox.Copy().Grow(40);
    innerBox = targetBox.Copy().Shrink(40);
    if (!viewBox.ContainsBox(innerBox)) {
      zoom += 0.07f;
    } else if (viewBox.ContainsBox(outerBox)) {
      zoom -= 0.07f;
    }
  }
}

void Camera::LogDebugLine() const {
  Log("CAMERA     zoom " + NumberText(zoom) + "    anchor " + anchor.ToString(true) + "    player " +
      player.ToString(true) + "    grab " + grab.ToString(true) + "    mouse " + mouse.ToString(true) + "    focus " +
      focus.ToString(true));
}

void Camera::Apply() {
  if (canvas == nullptr) return;
  const Vector2 previous = ToVector(canvas->CameraPosition());
  float s = 1;
  Vec2f p{1, 1};
  if (const DrawLayer* main = canvas->FindLayer("main")) {
    s = main->scale;
    p = main->parallax;
  }
  Vector2 camera(-anchor.x * s / p.x, -anchor.y * s / p.y);
  camera.AddVector(player).AddVector(grab).AddVector(mouse).AddVector(focus);
  focus = Vector2();
  const float a = RateFactor() * 0.15f;
  if (firstUpdate) {
    firstUpdate = false;
    canvas->SetCameraPosition(ToVec(camera));
  } else if (a >= 1) {
    canvas->SetCameraPosition(ToVec(camera));
  } else {
    canvas->SetCameraPosition(ToVec(Vector2::Add(previous, Vector2::Subtract(camera, previous).MultiplyScalar(a))));
  }
  zoom = std::clamp(zoom, 0.5f, std::max(0.5f, maxZoom));
  const float target = zoom + ((LiveQuery() && LiveQuery()()) ? 3.5f : 0.0f);
  canvas->SetZoom(canvas->Zoom() + (target - canvas->Zoom()) * a);
  UpdateViewBox();
}

void Camera::UpdateViewBox() {
  if (canvas == nullptr) return;
  const DrawLayer* main = canvas->FindLayer("main");
  if (main == nullptr) return;
  const Affine2D& m = main->Matrix();
  const Vec2f screen = canvas->ScreenSize();
  viewBox.size = {m.ix != 0 ? screen.x / m.ix : 0.0f, m.jy != 0 ? screen.y / m.jy : 0.0f};
  viewBox.pos = ToVector(canvas->ScreenToLayer({0, 0}, main));
}

void BoxAroundPoints(Box& box, const std::vector<Vector2>& points) {
  box.pos = Vector2();
  box.size = Vector2();
  if (points.empty()) return;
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
