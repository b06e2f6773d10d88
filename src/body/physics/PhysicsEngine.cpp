/*
 * Builds the Box2D world, runs its steps, and ties each game joint's heap record to the life of
 * the joint. The creators check outside values, make the joint and hand its record over as user
 * data. A joint's end goes through ReleaseJoint, whether DestroyJoint asks for it, a body takes
 * its joints along or the engine is torn down. Step runs the force and spring passes ahead of the
 * world step that uses them. Init must come first: until then the creators return null and Step
 * does nothing.
 */
#include "body/physics/PhysicsEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "app/MathUtils.h"
#include "body/limbs/BranchPhysics.h"
#include "body/dish/DishEngine.h"
#include "body/ICreature.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

// Names of the collision categories; the name at index i gets bit 2^i.
const char* const kCategoryNames[] = {"main", "terrain", "currents"};

// Each char goes through unsigned char because std::tolower is undefined for the negative values a
// plain char can hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The bit of the category of that name (case ignored), or 0.
uint16_t CategoryBitOf(const std::string& name) {
  // Only the argument is lowered, so the table's names must be lower case: "Terrain" becomes
  // "terrain" and matches at index 1.
  const std::string key = Lower(name);
  for (int i = 0; i < 3; ++i) {
    if (key == kCategoryNames[i]) return static_cast<uint16_t>(BitValue(i));
  }
  return 0;
}

// The category's bit, or 0 after logging the unknown name.
uint16_t LookUpCategory(const std::string& name) {
  const uint16_t bit = CategoryBitOf(name);
  if (bit == 0) Log("ERROR : collision category unrecognized : '" + Lower(name) + "'");
  return bit;
}

// A value from outside that must be finite (and, with nonNegative, not below
// 0) before it reaches the library; otherwise the fallback, with an error line.
float Checked(float value, float fallback, const char* what, bool nonNegative = false) {
  // With nonNegative, -2 gives the fallback while 0 passes; NaN and the infinities fail either
  // way.
  if (std::isfinite(value) && !(nonNegative && value < 0.0f)) return value;
  Log(std::string("ERROR: bad joint value for ") + what + ", using default");
  return fallback;
}

// One bad coordinate drops the whole anchor: (NaN, 3) gives (0, 0), not (0, 3).
b2Vec2 CheckedAnchor(const Vector2* anchor) {
  if (anchor == nullptr) return b2Vec2(0.0f, 0.0f);
  if (std::isfinite(anchor->x) && std::isfinite(anchor->y)) return ToB2Vec2(*anchor);
  Log("ERROR: bad joint anchor, using the body's origin");
  return b2Vec2(0.0f, 0.0f);
}
}  // namespace

// Box2D times its own step for a profile (a clock read per phase and per
// island, several per step) that the game never reads. These stand in for
// the library's timer: its calls go through the dynamic symbol table, so
// the program's definitions win, and the step reads no clock. Nothing else
// the library does depends on the timer.
b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

// Hears from the world about joints and fixtures it destroys with their bodies.
class PhysicsEngine::Goodbyes : public b2DestructionListener {
 public:
  explicit Goodbyes(PhysicsEngine& engine) : engine_(engine) {}
  // Runs while the world destroys a body; the world frees the joint itself afterwards, so only the
  // record and the references are dropped here.
  void SayGoodbye(b2Joint* joint) override { engine_.ReleaseJoint(joint); }
  void SayGoodbye(b2Fixture* fixture) override {
    if (engine_.contactManager) engine_.contactManager->FixtureDestroyed(fixture);
  }

 private:
  PhysicsEngine& engine_;
};

PhysicsEngine::PhysicsEngine() = default;

PhysicsEngine::~PhysicsEngine() {
  if (world) {
    // Box2D does not call the destruction listener when the whole world goes, so the records are
    // freed and the owners told by hand. The joints stay valid during the walk, but registered
    // owners must still be alive.
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext()) {
      ReleaseJoint(joint);
    }
    world.reset();
  }
  // The world holds a raw pointer to this listener, so it goes after the world; member order alone
  // would destroy it first.
  contactManager.reset();
}

PhysicsEngine& PhysicsEngine::Init() {
  world = std::make_unique<b2World>(b2Vec2(0.0f, gravityY));
  world->SetAllowSleeping(true);
  world->SetWarmStarting(true);
  world->SetContinuousPhysics(true);
  // The step clears forces itself, after the contact upkeep.
  world->SetAutoClearForces(false);
  contactManager = std::make_unique<ContactManager>();
  world->SetContactListener(contactManager.get());
  goodbyes_ = std::make_unique<Goodbyes>(*this);
  world->SetDestructionListener(goodbyes_.get());
  springJoints.clear();
  sightIndex.Forget();
  Log("made physics engine");
  return *this;
}

void PhysicsEngine::Step(float dt) {
  if (!world) return;
  ApplyForces();
  UpdateJointSprings();
  world->Step(dt, velocityIterations, positionIterations);
  contactManager->Flush();
  world->ClearForces();
  if (dish == nullptr) return;
  for (const auto& creature : dish->creatures) {
    for (int i = 0, n = creature->BranchCount(); i < n; ++i) {
      BranchPhysics* branch = creature->BranchAt(i);
      if (branch == nullptr) continue;
      // Queued forces and flow last for one step, even on a branch without a body; a lasting push
      // has to be set again before each step.
      branch->pendingForces.clear();
      branch->dragForce.SetXY(0.0f, 0.0f);
    }
  }
}

JointData* PhysicsEngine::AttachData(b2Joint* joint, std::unique_ptr<JointData> data) {
  JointData* raw = data.release();
  joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(raw);
  return raw;
}

b2RevoluteJoint* PhysicsEngine::CreateRevoluteJoint(b2Body* bodyA, b2Body* bodyB, const Vector2* anchor, float k,
                                                    float limitDegrees, float damp) {
  if (!world || bodyA == nullptr || bodyB == nullptr || bodyA == bodyB) return nullptr;
  k = Checked(k, 0.0f, "k");
  // A limit of -45 is taken as 45, so the lower angle cannot end up above the upper one.
  limitDegrees = std::fabs(Checked(limitDegrees, 0.0f, "limit"));
  damp = Checked(damp, 1.0f, "damp");
  b2Vec2 local = CheckedAnchor(anchor);

  auto data = std::make_unique<JointData>();
  data->InitRevolute(k, damp, &local);

  b2RevoluteJointDef def;
  def.collideConnected = false;
  def.bodyA = bodyA;
  def.bodyB = bodyB;
  b2Vec2 worldAnchor = bodyA->GetWorldPoint(local);
  def.localAnchorA = bodyA->GetLocalPoint(worldAnchor);
  def.localAnchorB = bodyB->GetLocalPoint(worldAnchor);
  // The pose at creation becomes the rest pose: with A at 0.2 and B at 0.5 radians, the spring
  // aims at a difference of 0.3.
  def.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
  def.enableLimit = true;
  def.lowerAngle = -limitDegrees * kDegreesToRadians;
  def.upperAngle = limitDegrees * kDegreesToRadians;
  // The motor is the spring: it starts without torque, and UpdateJointSprings sets its torque and
  // speed before the world step.
  def.enableMotor = true;
  def.maxMotorTorque = 0.0f;
  def.motorSpeed = 0.0f;
  auto* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
  // The unique_ptr still owns the record here, so it is freed when the world refuses the joint.
  if (joint == nullptr) return nullptr;
  springJoints.push_back(joint);
  AttachData(joint, std::move(data));
  return joint;
}

b2WeldJoint* PhysicsEngine::CreateWeldJoint(b2Body* bodyA, b2Body* bodyB) {
  if (!world || bodyA == nullptr || bodyB == nullptr || bodyA == bodyB) return nullptr;
  b2WeldJointDef def;
  def.Initialize(bodyA, bodyB, 0.5f * (bodyA->GetPosition() + bodyB->GetPosition()));
  def.collideConnected = false;
  auto* joint = static_cast<b2WeldJoint*>(world->CreateJoint(&def));
  if (joint == nullptr) return nullptr;
  AttachData(joint, std::make_unique<JointData>());
  return joint;
}

b2DistanceJoint* PhysicsEngine::CreateRopeJoint(b2Body* bodyA, b2Body* bodyB, const Vector2* anchorB, float frequencyHz,
                                                float length, float dampingRatio) {
  if (!world || bodyA == nullptr || bodyB == nullptr || bodyA == bodyB) return nullptr;
  frequencyHz = Checked(frequencyHz, 0.0f, "frequency", true);
  length = Checked(length, 0.0f, "length", true);
  dampingRatio = Checked(dampingRatio, 0.0f, "damping ratio", true);
  b2Vec2 localB = CheckedAnchor(anchorB);

  auto data = std::make_unique<JointData>();
  b2Vec2 origin(0.0f, 0.0f);
  data->SetAnchors(&origin, &localB);

  b2Vec2 pointA = bodyA->GetWorldPoint(origin);
  b2Vec2 pointB = bodyB->GetWorldPoint(localB);
  // Also reached by a rejected length, since Checked falls back to 0. Anchors 3 apart then get
  // length 3.
  if (length == 0.0f) length = (pointA - pointB).Length();

  b2DistanceJointDef def;
  def.Initialize(bodyA, bodyB, pointA, pointB);
  def.length = length;
  def.collideConnected = false;
  if (frequencyHz > 0.0f) {
    // A spring of that rest length, free to stretch and shorten.
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, bodyA, bodyB);
    def.minLength = 0.0f;
    def.maxLength = FLT_MAX;
  } else {
    // Frequency 0: a rigid length.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.minLength = length;
    def.maxLength = length;
  }
  auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
  if (joint == nullptr) return nullptr;
  AttachData(joint, std::move(data));
  return joint;
}

void PhysicsEngine::ReleaseJoint(b2Joint* joint) {
  JointData* data = JointDataOf(joint);
  if (data != nullptr) {
    // The user data is cleared and the list moved out before anyone is told: an owner that calls
    // RemoveJointOwner from ForgetJoint then finds no record, and the list being walked cannot
    // change.
    joint->GetUserData().pointer = 0;
    std::vector<IJointOwner*> owners = std::move(data->owners);
    delete data;
    for (IJointOwner* owner : owners) owner->ForgetJoint(joint);
  }
  // The spring pass prunes the emptied slot.
  auto found = std::find(springJoints.begin(), springJoints.end(), joint);
  if (found != springJoints.end()) *found = nullptr;
}

void PhysicsEngine::DestroyJoint(b2Joint*& joint) {
  if (joint == nullptr || !world || JointDataOf(joint) == nullptr) return;
  if (ErrorIf(world->IsLocked(), "tried to destroy a joint while the world steps")) return;
  // If the reference is an owner's own field, ForgetJoint may change it, so the pointer is kept in
  // a local.
  b2Joint* dying = joint;
  joint = nullptr;
  // The world's DestroyJoint does not call the destruction listener, so the release is made by
  // hand, while the joint still exists.
  ReleaseJoint(dying);
  world->DestroyJoint(dying);
}

void PhysicsEngine::DestroyBody(b2Body*& body) {
  if (body == nullptr || !world) return;
  if (ErrorIf(world->IsLocked(), "tried to destroy a body while the world steps")) return;
  b2Body* dying = body;
  body = nullptr;
  // Calls back into Goodbyes for the body's joints and fixtures, which releases the joint records.
  world->DestroyBody(dying);
}

bool PhysicsEngine::IsBodyDestroyed(const b2Body* body) { return body == nullptr || body->GetFixtureList() == nullptr; }

void PhysicsEngine::AddJointOwner(b2Joint* joint, IJointOwner* owner) {
  JointData* data = JointDataOf(joint);
  if (data == nullptr || owner == nullptr) return;
  // Registering twice keeps one entry, so an owner is told once.
  if (std::find(data->owners.begin(), data->owners.end(), owner) == data->owners.end()) {
    data->owners.push_back(owner);
  }
}

void PhysicsEngine::RemoveJointOwner(b2Joint* joint, IJointOwner* owner) {
  JointData* data = JointDataOf(joint);
  // The list holds plain pointers, so an owner must be removed before it is freed unless the joint
  // has died first.
  if (data != nullptr) std::erase(data->owners, owner);
}

Json::Value PhysicsEngine::JointDataToJson(const std::vector<b2Joint*>& joints) {
  Json::Value records = Json::Value::array();
  for (size_t i = 0; i < joints.size(); ++i) {
    const JointData* data = JointDataOf(joints[i]);
    // Skipped joints still count towards id: k values 5, 0, 7 give ids 0 and 2. The negated test
    // also skips NaN.
    if (data == nullptr || !(data->k > 0.0f)) continue;
    records.push_back({{"type", data->type},
                       {"k", static_cast<double>(data->k)},
                       {"damp", static_cast<double>(data->damp)},
                       {"id", static_cast<int>(i)}});
  }
  return records;
}

uint16_t PhysicsEngine::CategoryBit(const std::string& name) { return CategoryBitOf(name); }

void PhysicsEngine::AddCategoryBits(b2Filter& filter, const std::string& name) {
  filter.categoryBits |= LookUpCategory(name);
}

void PhysicsEngine::AddMaskBits(b2Filter& filter, const std::string& name) { filter.maskBits |= LookUpCategory(name); }

void PhysicsEngine::ToggleMaskBits(b2Filter& filter, const std::string& name) {
  filter.maskBits ^= LookUpCategory(name);
}

void PhysicsEngine::UpdateJointSprings() {
  std::erase(springJoints, nullptr);
  for (b2Joint* joint : springJoints) {
    JointData* data = JointDataOf(joint);
    if (data == nullptr || !data->enabled || !(data->k > 0.0f) || data->type != 2) continue;
    if (joint->GetType() != e_revoluteJoint) continue;
    auto* revolute = static_cast<b2RevoluteJoint*>(joint);
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    float upper = revolute->GetUpperLimit();
    float error = b->GetAngle() - a->GetAngle() - revolute->GetReferenceAngle();
    // The share of the limit used up: with a limit of 0.5, an error of 0.25, k 10 and scale 1, the
    // ratio is 0.5, the torque 5 and the speed -50, which turns the angle back.
    float ratio = std::fabs(error / upper);
    float torque = data->scale * data->k * ratio;
    float sign = error > 0.0f ? 1.0f : (error < 0.0f ? -1.0f : 0.0f);
    float speed = -(ratio * 100.0f * sign);
    // An upper angle of 0 (or anything not finite) gives no spring, not NaN.
    if (upper == 0.0f || !std::isfinite(torque) || !std::isfinite(speed)) {
      torque = 0.0f;
      speed = 0.0f;
    }
    revolute->SetMaxMotorTorque(torque);
    revolute->SetMotorSpeed(speed);
    // Done on each pass, even at zero error, so bodies joined by an active spring do not fall
    // asleep.
    a->SetAwake(true);
    b->SetAwake(true);
  }
}
