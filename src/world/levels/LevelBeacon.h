#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"
#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "render/CameraAttractor.h"

class CircleSprite;
class Creature;
class DishEngine;
class DrawLayer;
class ZelLight;
struct SharedObjects;

// One capture: a jagged golden beam reaches from a beacon to a creature,
// makes it swell, glow and shrink away for 1700 ms, destroys it and
// retracts. The creature is held by a checked handle: one that goes away
// elsewhere (eaten, another beacon, all removed) leaves the beam to retract
// without touching it.
class BeaconBeam {
 public:
  static constexpr int kCaptureMs = 1700;
  static constexpr int kPathMs = 50;
  static constexpr float kStepLength = 22;

  BeaconBeam();
  ~BeaconBeam();
  BeaconBeam(const BeaconBeam&) = delete;
  BeaconBeam& operator=(const BeaconBeam&) = delete;

  // Sounds, timers, the start sound, the target and its light.
  BeaconBeam& Start(Creature& creature);
  // One update at the simulation speed (Algorithms in the capture's notes:
  // reach, capture, retract; the path rebuilt every 50 ms of play).
  void Update(const Vector2& beaconPosition, float speed);
  void RebuildPath(const Vector2& beaconPosition);
  // The creature's sprites swell, turn gold and shrink; its lights, muscle
  // lines and bubbles go.
  void BeginCapture();
  // The beam on `layer` (none: only the lights), the lights on `front`.
  void Draw(DrawLayer* layer, DrawLayer* front);
  // The target while it is still in its dish and not destroyed; else none.
  Creature* Target() const;

  SoundRef startSound;
  SoundRef endSound;
  Timer pathTimer;
  Timer captureTimer;
  std::unique_ptr<ZelLight> light;  // drawn at the tip and on the creature
  std::optional<Vector2> end;       // the tip; none once retracted
  bool capturing = false;
  float width = 1;
  float glow = 0;               // 0..1 over the capture
  std::vector<Vector2> points;  // the path from the beacon outward

 private:
  void DropTarget();
  Creature* target_ = nullptr;  // checked against the dish before every use
  int targetId_ = 0;
  DishEngine* dish_ = nullptr;
};

// A named point of a level's room: eight heartbeat rings, a camera pull
// when the followed bodies come near, and the captures it runs.
class LevelBeacon {
 public:
  static constexpr int kRings = 8;

  // The dish being played is that of the game in `objects`.
  explicit LevelBeacon(const SharedObjects& objects);
  ~LevelBeacon();  // takes its attractor off the camera of the dish being played
  LevelBeacon(const LevelBeacon&) = delete;
  LevelBeacon& operator=(const LevelBeacon&) = delete;

  // Rings, the attractor on the dish camera, the light. The dish may be none.
  LevelBeacon& Setup(const std::string& beaconName, const Vector2& where, DishEngine* inDish);
  void MakeHeartbeatSprites();
  // Every beam, then the beacon's light, on the dish canvas's layers.
  void Draw();
  // Every beam at the dish's speed; retracted ones are dropped.
  void UpdateBeams();
  // The creature's beam, or a new one started on it.
  BeaconBeam& GetBeam(Creature& creature);

  DishEngine* dish = nullptr;
  std::string name;
  // The name lower-cased, made again only when the name changed.
  const std::string& Key() const;
  Vector2 position;
  std::vector<std::unique_ptr<CircleSprite>> sprites;  // the heartbeat rings
  std::unique_ptr<CameraAttractor> attractor;
  std::unique_ptr<ZelLight> light;
  std::vector<std::unique_ptr<BeaconBeam>> beams;

 private:
  const SharedObjects& objects_;
  mutable std::string key_, keyOf_;
};

// The first beacon whose name equals the name, both lower-cased; none. A
// name far longer than any beacon's may be is none, never lower-cased.
LevelBeacon* FindBeacon(const std::vector<std::unique_ptr<LevelBeacon>>& beacons, const std::string& name);
