#include "world/levels/LevelBeacon.h"

#include <algorithm>
#include <cmath>

#include "app/MathUtils.h"
#include "app/sound/SoundGroup.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "body/limbs/Branch.h"
#include "body/CreatureParts.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/Angles.h"
#include "gui/ZelCanvas.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/ZelLight.h"
#include "world/DishCamera.h"
#include "world/levels/LevelBudget.h"
#include "world/GameWindow.h"

namespace {

constexpr int kCaptureGold = 0xE8AB31;
constexpr const char* kLightScript = "capturegold.mc";

// A fast estimate of a vector's length.
float NearLength(const Vector2& d) {
  const float ax = std::fabs(d.x), ay = std::fabs(d.y);
  return 1007.0f / 1024.0f * std::max(ax, ay) + 441.0f / 1024.0f * std::min(ax, ay);
}

// p moves toward q by the share k; k of 1 or more lands on it.
void Chase(Vector2& p, const Vector2& q, float k) {
  if (k >= 1.0f) {
    p = q;
  } else {
    p = Vector2(p.x - (p.x - q.x) * k, p.y - (p.y - q.y) * k);
  }
}

// The play time of one update at the speed, in whole milliseconds.
int32_t StepMs(float speed) { return ToIntChecked(FrameMs() * speed); }

// The lights draw into the dish canvas's layers.
DrawLayer* DishLayer(const DishEngine* dish, const char* name) {
  return dish != nullptr && dish->canvas != nullptr ? dish->canvas->FindLayer(name) : nullptr;
}

Camera* DishCameraOf(DishEngine* dish) {
  auto* camera = dish != nullptr ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr;
  return camera != nullptr ? &camera->camera : nullptr;
}

struct Ring {
  float radius, shade, alpha, width;
  int segments;
  bool white;
};

// The heartbeat rings, innermost first; shade scales the gold.
constexpr Ring kRingTable[LevelBeacon::kRings] = {
    {10, 1, 1, 0, 20, false},    {20, 1, 0.5f, 0, 20, false},    {5, 1, 1, 0, 20, true},
    {25, 1, 1, 0.5f, 20, false}, {100, 0.9f, 1, 1.1f, 6, false}, {200, 0.7f, 1, 3, 6, false},
    {400, 0.5f, 1, 6, 6, false}, {410, 0.9f, 1, 1.1f, 6, false},
};

}  // namespace

// --- BeaconBeam ---

BeaconBeam::BeaconBeam() = default;
BeaconBeam::~BeaconBeam() = default;

BeaconBeam& BeaconBeam::Start(Creature& creature) {
  startSound = LoadSoundAsset("sfx/environmental/beacon_capture_1.ogg");
  endSound = LoadSoundAsset("sfx/environmental/beacon_capture_2.ogg");
  pathTimer = NewTimer(kPathMs, true);
  captureTimer = NewTimer(kCaptureMs, false);
  if (startSound) PlaySampleInGroup(startSound, "gui", false, false, 0.5f);
  target_ = &creature;
  targetId_ = creature.id;
  dish_ = creature.Dish();
  light = NewLightFromScript(kLightScript);
  return *this;
}

Creature* BeaconBeam::Target() const {
  if (target_ == nullptr || dish_ == nullptr) return nullptr;
  for (const auto& held : dish_->creatures) {
    if (held.get() != target_) continue;
    auto* creature = dynamic_cast<Creature*>(held.get());
    return creature != nullptr && creature->id == targetId_ && !creature->IsDestroyed() ? creature : nullptr;
  }
  return nullptr;
}

void BeaconBeam::DropTarget() {
  target_ = nullptr;
  targetId_ = 0;
  capturing = false;
  glow = 0;
}

void BeaconBeam::Update(const Vector2& beaconPosition, float speed) {
  const float f = FrameScaleOr(1.0f) * speed;
  Creature* creature = Target();
  if (creature == nullptr && target_ != nullptr) DropTarget();  // gone elsewhere
  if (creature != nullptr) {
    if (!end) end = beaconPosition;
    const Vector2 p = creature->GetPosition();
    Chase(*end, p, f * 0.3f);
    if (!capturing) {
      width = Approach(width, 1.5f, 0.4f * f, 1);
      if (NearLength(Vector2::Subtract(*end, p)) < 10.0f) {
        capturing = true;
        BeginCapture();
        captureTimer.Reset();
      }
    } else {
      width = Approach(width, 3.0f, 0.3f * f, 1);
      glow = std::sin(captureTimer.Progress() * 180.0f * kDegToRad);
      if (captureTimer.Update(StepMs(speed))) {
        if (endSound) PlaySampleInGroup(endSound, "gui", false, false, 0.5f);
        creature->captured = true;
        creature->Destroy();
        DropTarget();
      }
    }
  } else if (end) {
    Chase(*end, beaconPosition, f * 0.25f);
    width = Approach(width, 0.5f, 0.2f * f, 1);
    if (NearLength(Vector2::Subtract(*end, beaconPosition)) < 2.0f) end.reset();
  }
  if (end) {
    if (pathTimer.Update(StepMs(speed))) RebuildPath(beaconPosition);
  } else {
    points.clear();
  }
}

void BeaconBeam::RebuildPath(const Vector2& beaconPosition) {
  points.clear();
  if (!end) return;
  const Vector2 d = Vector2::Subtract(beaconPosition, *end);
  const float length = d.Length();
  const float heading = (std::atan2(d.y, d.x) / kDegToRad + 180.0f) * kDegToRad;
  Vector2 walker = beaconPosition;
  points.push_back(walker);
  // A path has at most 1000 points, however far the tip.
  const int32_t n = std::min(ToIntChecked(length / kStepLength), 999);
  for (int32_t i = 0; i < n; ++i) {
    const float r1 = GameRandom::Next(), r2 = GameRandom::Next(), r3 = GameRandom::Next();
    const float step = kStepLength * (1.0f + 0.4f * r1 - 0.2f);
    const Vector2 base(walker.x + std::cos(heading) * step, walker.y + std::sin(heading) * step);
    const float radius = 8.0f * r2;
    const float jitter = std::trunc(359.0f * r3) * kDegToRad;
    points.emplace_back(base.x + std::cos(jitter) * radius, base.y + std::sin(jitter) * radius);
    walker = base;
  }
}

void BeaconBeam::BeginCapture() {
  Creature* creature = Target();
  if (creature == nullptr) return;
  for (Branch* branch : creature->branches) {
    for (ZelSprite* sprite : branch->CollectSprites()) {
      auto grow = SpriteBehaviorFromName("scale");
      auto tint = SpriteBehaviorFromName("tint");
      auto shrink = SpriteBehaviorFromName("scale");
      if (!grow || !tint || !shrink) continue;
      grow->params["target"] = 3;
      grow->params["speed"] = 0.15f;
      shrink->params["target"] = 0.01f;
      shrink->params["speed"] = 0.25f;
      grow->followUps.push_back(std::move(shrink));
      tint->params["r"] = 0.91f;
      tint->params["g"] = 0.67f;
      tint->params["b"] = 0.19f;
      tint->params["speed"] = 0.3f;
      sprite->AddBehavior(std::move(grow));
      sprite->AddBehavior(std::move(tint));
    }
    branch->lights.clear();
  }
  creature->markerHidden = true;
  for (ICreatureMuscle* muscle : creature->muscles) {
    for (int i = 0; i < muscle->UnitCount(); ++i) {
      ZelSprite* line = muscle->UnitLineSprite(i);
      if (line == nullptr) continue;
      for (ZelSprite* part : line->SelfAndChildren()) part->color.alpha = 0;
    }
  }
  creature->FinishBubbles();
}

void BeaconBeam::Draw(DrawLayer* layer, DrawLayer* front) {
  if (!end) return;
  const ZelColor gold = ZelColor::NewHex(kCaptureGold);
  if (layer != nullptr && !points.empty()) {
    layer->SetColor(gold.GetR(), gold.GetG(), gold.GetB(), 1);
    const float count = static_cast<float>(points.size());
    for (size_t i = 1; i < points.size(); ++i) {
      DrawThickSegment(*layer, false, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                       4.0f + 10.0f * static_cast<float>(i) / count);
    }
    DrawThickSegment(*layer, false, points.back().x, points.back().y, end->x, end->y, 14);
  }
  Creature* creature = Target();
  if (creature != nullptr && points.size() >= 4 && light) {
    const Vector2 anchor = points[points.size() - 4];
    for (Branch* branch : creature->branches) {
      float s = 1;
      if (!branch->FixtureSprites().empty()) s = std::min(1.0f, branch->FixtureSprites().front()->scale);
      if (branch->body == nullptr) continue;
      Vector2 b(branch->body->GetPosition().x, branch->body->GetPosition().y);
      if (s < 1.0f) b = Vector2(b.x * s + end->x * (1 - s), b.y * s + end->y * (1 - s));
      if (layer != nullptr) {
        layer->SetAlpha(glow * 0.5f);
        DrawThickSegment(*layer, false, anchor.x, anchor.y, b.x, b.y, 10.0f * s);
      }
      light->params["alpha"] = glow * 0.5f;
      light->Draw(front, b, 0, 1);
    }
    if (layer != nullptr) layer->SetAlpha(1);
  }
  if (!light) return;
  light->SetScale(width + 0.25f);
  const int last = ToIntChecked(std::ceil(width));
  for (int i = 0; i <= last; ++i) {
    const float fi = static_cast<float>(i);
    light->params["alpha"] = fi > width ? 1.0f - (fi - width) : 1.0f;
    light->Draw(front, *end, 0, 1);
  }
  light->SetScale(1);
}

// --- LevelBeacon ---

LevelBeacon::LevelBeacon(const SharedObjects& objects) : objects_(objects) {}

LevelBeacon::~LevelBeacon() {
  // Only a dish still being played is known to be alive.
  if (Camera* camera = dish == CurrentDish(objects_) ? DishCameraOf(dish) : nullptr) {
    auto& list = camera->attractors;
    list.erase(std::remove(list.begin(), list.end(), attractor.get()), list.end());
  }
}

LevelBeacon& LevelBeacon::Setup(const std::string& beaconName, const Vector2& where, DishEngine* inDish) {
  dish = inDish;
  name = beaconName;
  position = where;
  MakeHeartbeatSprites();
  attractor = std::make_unique<CameraAttractor>();
  attractor->position = position;
  if (Camera* camera = DishCameraOf(dish)) camera->AddAttractor(attractor.get());
  light = NewLightFromScript(kLightScript);
  light->position = position;
  return *this;
}

void LevelBeacon::MakeHeartbeatSprites() {
  const ZelColor gold = ZelColor::NewHex(kCaptureGold);
  sprites.clear();
  for (const Ring& ring : kRingTable) {
    auto sprite = CircleSprite::New(position, ring.radius);
    sprite->color =
        ring.white ? ZelColor(1, 1, 1, ring.alpha)
                   : ZelColor(gold.GetR() * ring.shade, gold.GetG() * ring.shade, gold.GetB() * ring.shade, ring.alpha);
    sprite->SetArc(ring.width, ring.segments, 0);
    if (auto beat = SpriteBehaviorFromName("heartbeat")) sprite->AddBehavior(std::move(beat));
    sprites.push_back(std::move(sprite));
  }
  for (size_t k = 0; k < sprites.size(); ++k) {
    sprites[k]->layerName = "main_back";
    if (sprites[k]->Behaviors().empty()) continue;
    sprites[k]->Behaviors().front()->phase = 15.0f * static_cast<float>(k);
    sprites[k]->Behaviors().front()->speed = 3;
  }
}

void LevelBeacon::UpdateBeams() {
  const float speed = dish != nullptr ? dish->Speed() : 1.0f;
  for (auto& beam : beams) beam->Update(position, speed);
  beams.erase(std::remove_if(beams.begin(), beams.end(), [](const auto& beam) { return !beam->end; }), beams.end());
}

BeaconBeam& LevelBeacon::GetBeam(Creature& creature) {
  for (auto& beam : beams) {
    if (beam->Target() == &creature) return *beam;
  }
  beams.push_back(std::make_unique<BeaconBeam>());
  return beams.back()->Start(creature);
}

void LevelBeacon::Draw() {
  DrawLayer* back = DishLayer(dish, "main_back");
  DrawLayer* front = DishLayer(dish, "main_front");
  for (auto& beam : beams) beam->Draw(back, front);
  if (!light) return;
  light->SetScale(0.75f);
  light->Draw(front, position, 0, 1);
}

const std::string& LevelBeacon::Key() const {
  if (keyOf_ != name) {
    keyOf_ = name;
    key_ = LowerCase(name);
  }
  return key_;
}

LevelBeacon* FindBeacon(const std::vector<std::unique_ptr<LevelBeacon>>& beacons, const std::string& name) {
  // Lower-casing may shorten a text, up to three bytes to one.
  if (beacons.empty() || name.size() > 4 * LevelBudget::kMostBeaconNameBytes) return nullptr;
  const std::string key = LowerCase(name);
  for (const auto& beacon : beacons) {
    if (beacon->Key() == key) return beacon.get();
  }
  return nullptr;
}
