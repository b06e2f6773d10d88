#include "body/muscles/Muscle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "body/limbs/JointSprite.h"
#include "brain/Biobit.h"
#include "geometry/Angles.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "platform/LongWork.h"

using nlohmann::ordered_json;

namespace {
// Bounds on what a document may hand to the physics: anchors, lengths,
// frequencies and damping ratios.
constexpr float kMaxMagnitude = 1e5f;
// More units than any muscle the game makes; a document's excess is dropped.
constexpr size_t kMaxUnits = 256;
// Units of all muscles together: one per joint record a document may hold.
// Each is a joint the physics solves every step; a shared creature whose
// units all claim one record would otherwise stall the load and the room.
constexpr size_t kMaxUnitsInAll = 4096;
// Faults of a section said one by one; the rest are counted in one line, so
// a document of a million bad units does not flood the log (inside a whole
// creature's load, its own limit counts them instead).
constexpr int kFaultsShown = 8;

void SayFault(const std::string& message) { Log("ERROR: " + message); }

// A number of the unit: absent gives the fallback; present, it must be a
// finite number in [0, kMaxMagnitude].
bool ReadUnitValue(const ordered_json& unit, const char* key, float fallback, float& out) {
  auto found = unit.find(key);
  if (found == unit.end()) {
    out = fallback;
    return true;
  }
  if (!found->is_number()) return false;
  const double value = found->get<double>();
  if (!std::isfinite(value) || value < 0.0 || value > kMaxMagnitude) return false;
  out = static_cast<float>(value);
  return true;
}

bool SaneAnchor(const b2Vec2& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kMaxMagnitude && std::fabs(v.y) <= kMaxMagnitude;
}

std::string FloatText(float v) { return NumberText(static_cast<double>(v)); }

const char* const kHzKeys[2] = {"hz0", "hz1"};
const char* const kLenKeys[2] = {"len0", "len1"};
const char* const kDampKeys[2] = {"damp0", "damp1"};
}  // namespace

Muscle::Muscle() { somaScript = "soma_motor.mc"; }
Muscle::~Muscle() = default;

std::unique_ptr<Muscle> Muscle::Create(b2World* world, b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA,
                                       const b2Vec2& anchorB, Brain* brain, const Vector2& origin) {
  auto muscle = std::make_unique<Muscle>();
  muscle->brain = brain;
  muscle->world = world;
  float angle = 0.0f;
  if (bodyA != nullptr && bodyB != nullptr) {
    const b2Vec2 mid = 0.5f * (bodyA->GetPosition() + bodyB->GetPosition());
    // Seen from the creature: x is atan2's first argument, so straight "down" (+y) is 0.
    angle = std::atan2(mid.x - origin.x, mid.y - origin.y) * kRadiansToDegrees;
  }
  muscle->somaScript = "soma_motor.mc";
  // The unit first: a muscle that cannot pull gets no soma to leave behind.
  std::unique_ptr<MotorUnit> unit = MotorUnit::Create(bodyA, bodyB, anchorA, anchorB, world);
  if (unit != nullptr) muscle->CreateCell(angle);
  muscle->AddUnit(std::move(unit));
  return muscle;
}

MotorUnit* Muscle::AddMotorUnit(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA, const b2Vec2& anchorB) {
  return AddUnit(MotorUnit::Create(bodyA, bodyB, anchorA, anchorB, world));
}

MotorUnit* Muscle::AddUnit(std::unique_ptr<MotorUnit> unit) {
  if (unit == nullptr) return nullptr;
  units.push_back(std::move(unit));
  return units.back().get();
}

int Muscle::SomaId() const { return cell != nullptr ? cell->Id() : 0; }

b2Joint* Muscle::UnitJoint(int index) const {
  return index >= 0 && index < UnitCount() ? units[static_cast<size_t>(index)]->joint : nullptr;
}

ZelSprite* Muscle::UnitLineSprite(int index) const {
  return index >= 0 && index < UnitCount() ? units[static_cast<size_t>(index)]->sprite.get() : nullptr;
}

void Muscle::RemoveUnit(int index) {
  if (index >= 0 && index < UnitCount()) units.erase(units.begin() + index);
}

std::unique_ptr<ICreatureMuscle> MakeMuscle(const MuscleRequest& request) {
  std::unique_ptr<Muscle> muscle = Muscle::Create(request.world, request.bodyA, request.bodyB, request.anchorA,
                                                  request.anchorB, request.brain, request.origin);
  if (muscle->units.empty()) return nullptr;
  return muscle;
}

void Muscle::Update() {
  // Without a soma (or with a nonsense voltage) the muscle stays relaxed.
  contraction = 0.0f;
  if (std::optional<float> voltage = SomaVoltage(); voltage && std::isfinite(*voltage)) {
    const float r = *voltage / restVoltage;
    contraction = 1.0f - (r < 0.0f ? 0.0f : std::min(1.0f, r));
  }
  for (auto& unit : units) unit->SetContraction(contraction);
}

ordered_json Muscle::ToJson(const std::vector<const Muscle*>& muscles, const std::vector<b2Joint*>& joints) {
  ordered_json section = ordered_json::array();
  // Each joint's first place, found once.
  std::unordered_map<const b2Joint*, int> places;
  for (size_t i = 0; i < joints.size(); ++i) places.try_emplace(joints[i], static_cast<int>(i));
  for (const Muscle* muscle : muscles) {
    ordered_json record = ordered_json::object();
    if (muscle->cell != nullptr) record["cell"] = muscle->cell->Id();
    ordered_json units = ordered_json::array();
    for (const auto& unit : muscle->units) {
      ordered_json u = ordered_json::object();
      u["dist"] = static_cast<double>(unit->dist);
      for (int i = 0; i < 2; ++i) {
        u[kHzKeys[i]] = static_cast<double>(unit->hz[i]);
        u[kLenKeys[i]] = static_cast<double>(unit->len[i]);
        u[kDampKeys[i]] = static_cast<double>(unit->damp[i]);
      }
      auto found = unit->joint == nullptr ? places.end() : places.find(unit->joint);
      if (found == places.end()) {
        Log("ERROR: could not find muscle joint to save!");
      } else {
        u["id"] = found->second;
      }
      units.push_back(std::move(u));
    }
    record["units"] = std::move(units);
    section.push_back(std::move(record));
  }
  return section;
}

std::vector<std::unique_ptr<Muscle>> Muscle::FromJson(const ordered_json& section, ordered_json& jointRecords,
                                                      const std::map<int, b2Body*>& bodies, b2World* world,
                                                      Brain* brain, std::vector<std::pair<size_t, size_t>>* dropped) {
  std::vector<std::unique_ptr<Muscle>> result;
  if (!section.is_array()) return result;

  // Joint records by "id" (every one is claimed, the last one counts).
  std::map<int, std::vector<ordered_json*>> recordsById;
  if (jointRecords.is_array()) {
    for (auto& record : jointRecords) {
      if (record.is_object()) recordsById[Json::GetInt(record, "id", 0)].push_back(&record);
    }
  }
  auto bodyNumbered = [&bodies](int number) -> b2Body* {
    auto found = bodies.find(number);
    return found == bodies.end() ? nullptr : found->second;
  };
  // What the joint records of one id give a unit, read once however many
  // units name it: the last record of the id with a body found counts for
  // each body, the last one for the anchors.
  struct Claim {
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    b2Vec2 anchorA{0.0f, 0.0f};
    b2Vec2 anchorB{0.0f, 0.0f};
  };
  std::map<int, Claim> claims;
  auto claimOf = [&](int id) -> const Claim& {
    auto [claim, added] = claims.try_emplace(id);
    auto records = recordsById.find(id);
    if (!added || records == recordsById.end()) return claim->second;
    Claim& c = claim->second;
    for (ordered_json* record : records->second) {
      if (b2Body* body = bodyNumbered(Json::GetInt(*record, "A", 0))) c.bodyA = body;
      if (b2Body* body = bodyNumbered(Json::GetInt(*record, "B", 0))) c.bodyB = body;
      c.anchorA.Set(Json::GetFloat(*record, "1x", 0.0f), Json::GetFloat(*record, "1y", 0.0f));
      c.anchorB.Set(Json::GetFloat(*record, "2x", 0.0f), Json::GetFloat(*record, "2y", 0.0f));
      (*record)["muscle"] = true;
    }
    return c;
  };

  const NeuronsById neurons = IndexNeurons(brain);
  LogFaultLimit faults(kFaultsShown, "the muscle records", "more faulty muscle records were dropped");
  size_t unitsInAll = 0;
  bool full = false;
  // Work that must stop (a load past its time) leaves the rest unread.
  size_t read = 0;
  auto mustStop = [&read]() { return ++read % 1024 == 0 && LongWork::Check() != LongWork::Stop::None; };
  bool stop = false;
  for (size_t record = 0; record < section.size() && !stop; ++record) {
    const ordered_json& entry = section[record];
    if (mustStop()) break;
    if (!entry.is_object()) {
      SayFault("a muscle record is not an object; skipped");
      continue;
    }
    auto muscle = std::make_unique<Muscle>();
    muscle->brain = brain;
    muscle->world = world;
    // No "cell" is how a part without a neuron is written: nothing to find.
    if (entry.contains("cell")) muscle->LinkToNeuronId(Json::GetInt(entry, "cell", 0), neurons);
    const ordered_json* units = Json::GetArray(entry, "units");
    const size_t count = units != nullptr ? units->size() : 0;
    // Drops the unit records from n on.
    auto dropFrom = [&](size_t n) {
      for (; dropped != nullptr && n < count; ++n) dropped->emplace_back(record, n);
    };
    for (size_t n = 0; n < count; ++n) {
      const ordered_json& u = (*units)[n];
      if (mustStop()) {
        stop = true;
        break;
      }
      if (unitsInAll >= kMaxUnitsInAll) {
        if (!full)
          SayFault("more than " + std::to_string(kMaxUnitsInAll) + " motor units in all; the rest are dropped");
        full = true;
        dropFrom(n);
        break;
      }
      if (muscle->units.size() >= kMaxUnits) {
        SayFault("too many motor units in a muscle; the rest are dropped");
        dropFrom(n);
        break;
      }
      // A unit that is not made below is dropped; one made takes it back.
      if (dropped != nullptr) dropped->emplace_back(record, n);
      if (!u.is_object() || !u.contains("id") || !u["id"].is_number()) {
        // Without its id a unit would bind to joint 0.
        SayFault("a motor unit record without id; skipped");
        continue;
      }
      float hz[2], len[2], damp[2], dist = 0.0f;
      bool sane = true;
      for (int i = 0; i < 2; ++i) {
        sane = ReadUnitValue(u, kHzKeys[i], 0.0f, hz[i]) && ReadUnitValue(u, kLenKeys[i], 0.0f, len[i]) &&
               ReadUnitValue(u, kDampKeys[i], 0.0f, damp[i]) && sane;
      }
      sane = ReadUnitValue(u, "dist", -1.0f, dist) && sane;

      const Claim& claim = claimOf(Json::GetInt(u, "id", 0));
      const b2Vec2 anchorA = claim.anchorA;
      const b2Vec2 anchorB = claim.anchorB;
      b2Body* bodyA = claim.bodyA;
      b2Body* bodyB = claim.bodyB;
      if (!sane || !SaneAnchor(anchorA) || !SaneAnchor(anchorB)) {
        SayFault("a motor unit record holds a bad number; skipped");
        continue;
      }
      const b2Vec2 zero(0.0f, 0.0f);
      if (bodyA == nullptr || bodyB == nullptr || anchorA == zero || anchorB == zero) {
        SayFault("NULL VALUE for loading a muscle " + FloatText(anchorA.x) + "," + FloatText(anchorA.y) + "       " +
                 FloatText(anchorB.x) + "," + FloatText(anchorB.y));
        continue;
      }
      // Said here, counted with the rest, rather than by MotorUnit::Create.
      if (bodyA == bodyB || world == nullptr || world->IsLocked()) {
        SayFault("could not make a motor unit");
        continue;
      }
      std::unique_ptr<MotorUnit> unit = MotorUnit::Create(bodyA, bodyB, anchorA, anchorB, world);
      if (unit == nullptr) continue;
      if (dropped != nullptr) dropped->pop_back();
      ++unitsInAll;
      if (dist >= 0.0f) unit->dist = dist;
      for (int i = 0; i < 2; ++i) {
        unit->hz[i] = hz[i];
        unit->len[i] = len[i];
        unit->damp[i] = damp[i];
      }
      muscle->AddUnit(std::move(unit));
    }
    result.push_back(std::move(muscle));
  }
  return result;
}
