#include "body/dish/DishEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/Log.h"
#include "app/AppState.h"
#include "app/Key.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyKeys.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/BranchPhysics.h"
#include "body/limbs/Limb.h"
#include "brain/Brain.h"
#include "platform/LongWork.h"

namespace {
constexpr float kRoomUnit = 50.0f;     // pixels per room unit
constexpr float kWrapMargin = 600.0f;  // how far past an edge a creature may drift
constexpr float kWrapInset = 550.0f;   // where it reappears past the opposite edge
// Touches of one current section up to which finding a body twice is a
// search of the bodies so far (cheaper than a set while the list is short).
constexpr size_t kPushScanLimit = 16;
// Wall time the steps of one frame may take before the rest are given up.
constexpr int64_t kCatchUpDeadlineMs = 1000;

}  // namespace

DishEngine::DishEngine(const SharedObjects& objects, PulseReads pulses) : objects_(objects), pulses_(pulses) {}

DishEngine::~DishEngine() {
  // Owners of bodies go before the world; loose limbs (not ours) let go of
  // theirs first.
  for (Limb* limb : std::vector<Limb*>(looseLimbs_)) limb->LoseDish();
  looseLimbs_.clear();
  creatures.clear();
  items.clear();
  contactListener.reset();
}

void DishEngine::WatchLimb(Limb* limb) {
  if (limb != nullptr && std::find(looseLimbs_.begin(), looseLimbs_.end(), limb) == looseLimbs_.end()) {
    looseLimbs_.push_back(limb);
  }
}

void DishEngine::ForgetLimb(Limb* limb) { std::erase(looseLimbs_, limb); }

DishEngine& DishEngine::Init(std::unique_ptr<IDishEffects> dishEffects, std::unique_ptr<IDishCamera> dishCamera) {
  Log("## Making physics dish & engine");
  physics = std::make_unique<PhysicsEngine>();
  physics->velocityIterations = 12;
  physics->positionIterations = 3;
  physics->dish = this;
  physics->Init();
  physics->world->SetContinuousPhysics(false);
  camera = dishCamera ? std::move(dishCamera) : std::make_unique<IDishCamera>();
  effects = dishEffects ? std::move(dishEffects) : std::make_unique<IDishEffects>();
  contactListener = std::make_unique<ContactListener>();
  contactListener->Register(physics.get(), nullptr);
  contactListener->autoUnregister = false;
  contactListener->trackPositions = true;
  dustTimer = NewTimer(30, false);
  return *this;
}

ICreature* DishEngine::AddCreature(std::unique_ptr<ICreature> creature) {
  ICreature* raw = creature.get();
  if (raw == nullptr) return nullptr;
  for (const auto& held : creatures) {
    if (held.get() == raw) {
      // Already ours: keep the one entry, and the one owner.
      (void)creature.release();
      return raw;
    }
  }
  MoveClearOfOthers(*raw);
  creatures.push_back(std::move(creature));
  return raw;
}

ICreature* DishEngine::FindCreatureById(int id) const {
  if (id <= 0) return nullptr;
  for (const auto& creature : creatures) {
    if (creature->Id() == id) return creature.get();
  }
  return nullptr;
}

DishItem* DishEngine::AddItem(std::unique_ptr<DishItem> item) {
  DishItem* raw = item.get();
  if (raw == nullptr) return nullptr;
  raw->dish = this;
  items.push_back(std::move(item));
  return raw;
}

DishItem* DishEngine::FindItemById(int id) const {
  if (id <= 0) return nullptr;
  for (const auto& item : items) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

void DishEngine::RemoveCreature(ICreature* creature) {
  if (creature == nullptr) return;
  creature->Destroy();
  auto found = std::find_if(creatures.begin(), creatures.end(),
                            [&](const std::unique_ptr<ICreature>& held) { return held.get() == creature; });
  if (found == creatures.end()) return;
  Log("Dish removed creature '" + creature->Name() + "'");
  creatures.erase(found);
}

void DishEngine::RemoveItem(DishItem* item) {
  if (item == nullptr) return;
  if (physics) physics->DestroyBody(item->body);
  item->body = nullptr;
  item->dead = true;
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const std::unique_ptr<DishItem>& held) { return held.get() == item; });
  if (found != items.end()) items.erase(found);
}

void DishEngine::UpdateItems() {
  deadItems_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    DishItem* item = items[i].get();
    if (item->dead) {
      deadItems_.push_back(item);
    } else {
      item->Update(live);
    }
  }
  for (DishItem* item : deadItems_) RemoveItem(item);
}

void DishEngine::KillItems() {
  for (size_t i = 0; i < items.size(); ++i) {
    DishItem* item = items[i].get();
    if (physics) physics->DestroyBody(item->body);
    item->body = nullptr;
    item->dead = true;
  }
}

void DishEngine::Clear() {
  KillItems();
  for (size_t i = 0; i < creatures.size(); ++i) creatures[i]->Destroy();
  // Destroying creatures may have left new items behind.
  KillItems();
  if (room_ == nullptr) return;
  room_->EmptyContents();
  for (int i = 0; i < room_->CurrentCount(); ++i) {
    if (IWaterCurrent* current = room_->CurrentAt(i)) current->Destroy(*this);
  }
}

bool DishEngine::TakeSettleStep(int ms) {
  if (!settlePending_ || settleBudgetMs_ < ms) return false;
  settleBudgetMs_ -= ms;
  return true;
}

void DishEngine::SetSpeed(float newSpeed) {
  float clamped = std::isnan(newSpeed) ? kMinSpeed : std::clamp(newSpeed, kMinSpeed, kMaxSpeed);
  if (clamped == speed_) return;
  speed_ = clamped;
  stepsPerSecond_ = static_cast<int>(clamped * 60.0f);
  if (effects) effects->SetTimeScale(clamped);
}

void DishEngine::StepOnce() {
  SetSpeed(1.0f);
  singleStepPending_ = true;
}

double DishEngine::StepIntervalMs() const { return 1000.0 / (stepsPerSecond_ + 1e-8); }

int64_t DishEngine::MaxLagMs() const { return static_cast<int64_t>(stepsPerSecond_ / 30.0 * StepIntervalMs() + 0.5); }

float DishEngine::GetScaledFrameTime() const { return FrameMs() * speed_; }

void DishEngine::Emit(const std::string& name, const Vector2& position, b2Body* source, float amount) {
  if (effects) effects->Emit(name, position, source, amount);
}

void DishEngine::ClearAmbience() {
  if (effects) effects->ClearAmbience();
}

void DishEngine::Update() {
  if (speed_ > 0.0f) effects->ClickBubble(*this);
  camera->Update();
  // The brains' frame updates may wait for their creatures' steps below.
  KeepCreaturesInRoom(true);
  BeginTimedSection("asim");
  Step();
  // Brain frame updates still waiting (a frame without a step) run before
  // anything after the steps may look at a brain.
  brainUpdates_.CatchUpAll();
  EndTimedSection("asim");
  if (live) effects->EmitContactDust(*this);
  UpdateItems();
  if (room_ != nullptr) room_->Update();
  effects->UpdateAmbience();
}

void DishEngine::Step() {
  int64_t now = objects_.timeKeeper ? objects_.timeKeeper->clock : 0;
  // A rate below one step per second counts as paused.
  if (speed_ > 0.0f && stepsPerSecond_ > 0) {
    const double interval = StepIntervalMs();
    const int64_t maxLag = MaxLagMs();
    if (now - nextStepTime_ > maxLag || nextStepTime_ == 0) {
      // Drop the backlog beyond maxLag in one move: each truncated advance
      // from a whole millisecond adds the whole part of the interval.
      const int64_t advance = std::max<int64_t>(1, static_cast<int64_t>(interval));
      const int64_t oldest = now - maxLag;
      if (nextStepTime_ < oldest) nextStepTime_ += (oldest - nextStepTime_ + advance - 1) / advance * advance;
      nextStepTime_ += advance;
    }
    // Steps that take too long (a crowd that the physics cannot keep up
    // with) give up the rest of the frame's, and an end asked for ends them.
    LongWork::Stretch catchUp("the physics' catch-up", kCatchUpDeadlineMs, 0);
    while (nextStepTime_ < now) {
      RunOneStep();
      nextStepTime_ = static_cast<int64_t>(static_cast<double>(nextStepTime_) + interval);
      if (nextStepTime_ >= now) break;
      const LongWork::Stop stop = LongWork::Check();
      if (stop == LongWork::Stop::None) continue;
      if (stop != LongWork::Stop::EndAsked) Log(catchUp.Why() + ": the frame's other steps are given up");
      nextStepTime_ = now;
    }
  } else {
    nextStepTime_ = now;
  }
  if (singleStepPending_) {
    SetSpeed(0.0f);
    singleStepPending_ = false;
  }
}

void DishEngine::RunOneStep() {
  physics->debugForces.clear();
  BeginTimedSection("crea");
  for (size_t i = 0; i < creatures.size(); ++i) creatures[i]->Update(StepSeconds(), live);
  EndTimedSection("crea");
  if (!live) {
    wavePhaseMs_ = -1.0;
    return;
  }
  PushCurrents();
  BeginTimedSection("item");
  for (size_t i = 0; i < items.size(); ++i) items[i]->PhysicsStep();
  EndTimedSection("item");
  BeginTimedSection("phys");
  physics->Step(StepSeconds());
  EndTimedSection("phys");
  // The wave's push for the next step: one a step, so its strength does not
  // hang on the frame rate (a push per update piled up over updates that
  // ran no step, and missed all but the first of several steps in one).
  WavePush();
}

void DishEngine::PushCurrents() {
  if (room_ == nullptr) return;
  const ContactManager& manager = *physics->contactManager;
  for (int c = 0; c < room_->CurrentCount(); ++c) {
    IWaterCurrent* current = room_->CurrentAt(c);
    if (current == nullptr || current->IsDestroyed()) continue;
    for (int s = 0; s < current->SectionCount(); ++s) {
      ICurrentSection* section = current->SectionAt(s);
      if (section == nullptr || section->Body() == nullptr || section->Listener() == nullptr) continue;
      const ContactListener& listener = *section->Listener();
      pushBodies_.clear();
      // Each body once, in the order of its first touch. A crowd in one
      // section makes the list long: past a few bodies a set replaces the
      // search, which would grow with the square of the crowd.
      const bool useSet = listener.touching.size() > kPushScanLimit;
      if (useSet) {
        pushSeen_.Clear();
        pushSeen_.Reserve(listener.touching.size());
      }
      for (const ContactRecord& record : listener.touching) {
        // A touch that ended since the last step (a body destroyed) is skipped unread.
        if (!manager.IsLive(record)) continue;
        b2Fixture* other = record.Other(listener.fixture);
        if (other == nullptr) continue;
        b2Body* body = other->GetBody();
        const bool first = useSet ? !std::exchange(pushSeen_[body], true)
                                  : std::find(pushBodies_.begin(), pushBodies_.end(), body) == pushBodies_.end();
        if (first) pushBodies_.push_back(body);
      }
      for (b2Body* body : pushBodies_) section->PushBody(body);
    }
  }
}

float DishEngine::WavePulse() {
  const PulseTimers& pulses = pulses_.Pulses();
  const Timer* timer = pulses.pulseTimerMedium.get();
  if (timer == nullptr || timer->duration <= 0) return pulses.pulseMedium;
  // A live run starts where the shared pulse stands, then keeps the steps'
  // time: a frame that drops steps on a busy machine (or a faster speed)
  // must not hurry the wave past the creatures.
  const double period = timer->duration;
  if (wavePhaseMs_ < 0.0) {
    wavePhaseMs_ = std::fmod(std::max(0.0, static_cast<double>(timer->Progress())) * period, period);
  } else {
    wavePhaseMs_ = std::fmod(wavePhaseMs_ + StepSeconds() * 1000.0, period);
  }
  return static_cast<float>(std::sin(wavePhaseMs_ / period * 2.0 * std::numbers::pi));
}

void DishEngine::WavePush() {
  const float push = waveStrength * WavePulse();
  for (b2Body* body = physics->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (body->GetType() != b2_dynamicBody || !body->IsAwake() || !body->IsEnabled()) continue;
    if (BranchPhysics* branch = BodyBranch(body)) {
      branch->dragForce.AddXY(push, 0.0f);
    } else {
      body->ApplyForce(b2Vec2(push * body->GetMass(), 0.0f), body->GetWorldCenter(), true);
    }
  }
}

void DishEngine::KeepCreaturesInRoom(bool deferBrains) {
  const Vector2 roomSize = room_ != nullptr ? room_->Size().ScaledCopy(kRoomUnit) : Vector2();
  removedCreatures_.clear();
  for (size_t i = 0; i < creatures.size(); ++i) {
    ICreature* creature = creatures[i].get();
    if (creature->IsDestroyed()) {
      removedCreatures_.push_back(creature);
    } else {
      if (deferBrains) {
        creature->StartFrame(brainUpdates_);
      } else {
        creature->UpdateFrame();
      }
    }
    Vector2 p = creature->GetPosition();
    if (room_ != nullptr) {
      bool wrap = false;
      Vector2 target;
      if (p.x < -kWrapMargin) {
        target = Vector2(roomSize.x + kWrapInset, p.y);
        wrap = true;
      }
      if (p.x > roomSize.x + kWrapMargin) {
        target = Vector2(-kWrapInset, p.y);
        wrap = true;
      }
      if (p.y < -kWrapMargin) {
        target = Vector2(p.x, roomSize.y + kWrapInset);
        wrap = true;
      }
      if (p.y > roomSize.y + kWrapMargin) {
        target = Vector2(p.x, -kWrapInset);
        wrap = true;
      }
      if (wrap) {
        b2Vec2 offset = ToB2Vec2(Vector2::Subtract(target, creature->GetPosition()));
        for (int b = 0; b < creature->BranchCount(); ++b) {
          BranchPhysics* branch = creature->BranchAt(b);
          if (branch == nullptr || branch->body == nullptr) continue;
          branch->body->SetTransform(branch->body->GetPosition() + offset, branch->body->GetAngle());
        }
        // The view jumps with the creature it follows.
        for (b2Body* followed : camera->FollowTargets()) {
          BranchPhysics* branch = BodyBranch(followed);
          if (branch == nullptr) continue;
          for (int b = 0; b < creature->BranchCount(); ++b) {
            if (creature->BranchAt(b) == branch) camera->SkipNextMove();
          }
          break;
        }
      }
    }
    DebugLogIfKeyHeld(
        [&] { return "  room dims: " + roomSize.ToString(false) + "  creature pos : " + p.ToString(false); },
        kKeyRoomDims);
  }
  for (ICreature* creature : removedCreatures_) RemoveCreature(creature);
}
