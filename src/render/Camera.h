#pragma once
#include <functional>
#include <vector>

#include "geometry/Box.h"
#include "geometry/Vector2.h"

class CameraCanvas;
class CameraTarget;
class CameraCreature;
struct CameraAttractor;

// The room camera: follows bodies and nearby attractors, zooms to keep them
// in view, adds the player's panning, dragging and a look toward the mouse,
// smooths the result and writes it into the canvas camera and zoom.
class Camera {
 public:
  Camera() = default;

  void SetCanvas(CameraCanvas* c) { canvas = c; }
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

  // Whether the current play mode is live (its canvas zoom target is then
  // 3.5 further out). The application installs it; none reads false.
  static void SetLiveQuery(std::function<bool()> query);

  std::vector<CameraTarget*> targets;        // bodies followed (not owned)
  Vector2 player;                            // player's panning offset, canvas units
  float maxZoom = 20.0f;                     // upper bound of zoom
  std::vector<CameraAttractor*> attractors;  // points that pull the framing (not owned)
  CameraCanvas* canvas = nullptr;            // the canvas this camera moves
  float zoom = -1.0f;                        // target viewing distance; -1 stands for the canvas zoom
  Vector2 anchor;                            // smoothed centre of the framed points, world units
  bool keysLocked = false;                   // W, A, S, D do nothing this update
  bool mouseLook = true;                     // look ahead toward the mouse
  Vector2 focus;                             // one-update offset, canvas units
  bool wheelZoom = true;                     // the wheel zooms this update
  float panSpeed = 250.0f;                   // key panning per update at 30 updates per second
  bool grabEnabled = true;                   // left-button dragging pans this update
  Vector2 grabPoint;                         // where the drag started, world units; (0, 0): none
  Vector2 grab;                              // displacement of the drag, canvas units
  Vector2 mouse;                             // look-ahead offset, canvas units
  float zoomRate = 1.0f;                     // zoom step
  bool autoFrame = true;                     // zoom to fit the targets this update
  Box viewBox;                               // the part of "main" on screen
  bool firstUpdate = true;                   // the next update jumps instead of smoothing

 private:
  void UpdateAttractors();
  void PanWithKeys(float rate);
  void Drag();
  void DropDeadTargets();
  void ZoomInput(float rate);
  void Frame();
  void LogDebugLine() const;

  std::vector<Vector2> points_;  // scratch: framed points
};

// Sets the box to the bounding box of the points; (0, 0, 0, 0) for none.
void BoxAroundPoints(Box& box, const std::vector<Vector2>& points);
