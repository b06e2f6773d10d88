#pragma once
#include <functional>
#include <vector>

#include "geometry/Box.h"
#include "geometry/Vector2.h"

struct SharedObjects;
class CameraCanvas;
class CameraTarget;
class CameraCreature;
struct CameraAttractor;

// The room camera: follows bodies and nearby attractors, zooms to keep them
// in view, adds the player's panning, dragging and a look toward the mouse,
// smooths the result and writes it into the canvas camera and zoom.
class Camera {
 public:
  // Reads the cursor and the clock of `objects`, those of the moment, at
  // each update.
  explicit Camera(const SharedObjects& objects) : objects_(objects) {}

  void SetCanvas(CameraCanvas* c) { canvas_ = c; }
  // Empties the targets, then follows the body when given.
  void SetTarget(CameraTarget* body);
  void AddAttractor(CameraAttractor* attractor);
  void ResetPlayerOffset() { player = Vector2(); }
  // The creature of the first target that belongs to a branch, or nullptr.
  CameraCreature* TargetCreature() const;
  // The per-update step; ends with Apply.
  void Update();
  // Writes the smoothed camera and zoom into the canvas; ends with UpdateViewBox.
  void Apply();
  // The part of the "main" layer on screen.
  void UpdateViewBox();
  // The part of "main" on screen after the last update.
  const Box& ViewBox() const { return viewBox_; }

  // Switches for the next update only; each update turns them back on.
  void LockKeysThisUpdate() { keysLocked_ = true; }
  void HoldWheelThisUpdate() { wheelZoom_ = false; }
  void HoldGrabThisUpdate() { grabEnabled_ = false; }
  bool KeysLocked() const { return keysLocked_; }
  bool WheelZooms() const { return wheelZoom_; }
  bool GrabEnabled() const { return grabEnabled_; }
  // The next update jumps to its framing instead of smoothing toward it.
  void JumpNextUpdate() { firstUpdate_ = true; }
  bool JumpsNextUpdate() const { return firstUpdate_; }
  // The left-button drag: where it started (world units; (0, 0): none) and
  // its displacement (canvas units).
  const Vector2& GrabPoint() const { return grabPoint_; }
  const Vector2& Grab() const { return grab_; }
  void ForgetGrabPoint() { grabPoint_ = Vector2(); }
  // This update's look-ahead offset toward the mouse, canvas units.
  const Vector2& MouseOffset() const { return mouse_; }

  // Whether the current play mode is live (its canvas zoom target is then
  // 3.5 further out). The application installs it; none reads false.
  static void SetLiveQuery(std::function<bool()> query);

  std::vector<CameraTarget*> targets;        // bodies followed (not owned)
  Vector2 player;                            // player's panning offset, canvas units
  float maxZoom = 20.0f;                     // upper bound of zoom
  std::vector<CameraAttractor*> attractors;  // points that pull the framing (not owned)
  float zoom = -1.0f;                        // target viewing distance; -1 stands for the canvas zoom
  Vector2 anchor;                            // smoothed centre of the framed points, world units
  bool mouseLook = true;                     // look ahead toward the mouse
  Vector2 focus;                             // one-update offset, canvas units
  float panSpeed = 250.0f;                   // key panning per update at 30 updates per second
  float zoomRate = 1.0f;                     // zoom step

 private:
  void UpdateAttractors();
  void PanWithKeys(float rate);
  void Drag();
  void DropDeadTargets();
  void ZoomInput(float rate);
  void Frame();
  // The framing centre moved no further from the followed bodies' box than
  // keeps it inside the view.
  Vector2 KeepInView(const Vector2& centre, const Box& followed) const;
  void LogDebugLine() const;
  // 30 / the update rate: 1 at 30 updates per second, and while there is no clock.
  float RateFactor() const;

  const SharedObjects& objects_;
  CameraCanvas* canvas_ = nullptr;  // the canvas this camera moves
  bool keysLocked_ = false;         // W, A, S, D do nothing this update
  bool wheelZoom_ = true;           // the wheel zooms this update
  bool grabEnabled_ = true;         // left-button dragging pans this update
  Vector2 grabPoint_;               // where the drag started, world units; (0, 0): none
  Vector2 grab_;                    // displacement of the drag, canvas units
  Vector2 mouse_;                   // look-ahead offset, canvas units
  Box viewBox_;                     // the part of "main" on screen
  bool firstUpdate_ = true;         // the next update jumps instead of smoothing
  std::vector<Vector2> points_;     // scratch: framed points
};

// Sets the box to the bounding box of the points; (0, 0, 0, 0) for none.
void BoxAroundPoints(Box& box, const std::vector<Vector2>& points);
