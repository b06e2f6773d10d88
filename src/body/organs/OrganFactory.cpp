/*
 * Turns organ names and saved records into ready organs, and holds the larynx's code. Both
 * creation paths go through CreateOrganByName: the lower-cased name picks a class, then dish,
 * type, branch, soma and effects are set up in that order. A record's organ is created without a
 * branch, which is added afterwards, before the kind's own keys are loaded. A larynx name counts
 * as a kind only if its sound file loads.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/data/Numbers.h"

#include "app/Log.h"
#include "app/sound/SoundGroup.h"
#include "app/TextUtils.h"
#include "body/limbs/Branch.h"
#include "body/organs/OrganAesthetic.h"
#include "body/organs/OrganBalloon.h"
#include "body/organs/OrganHarpoon.h"
#include "body/organs/OrganJet.h"
#include "body/organs/OrganLarynx.h"
#include "body/organs/OrganMouth.h"
#include "body/organs/OrganOrientation.h"
#include "body/organs/OrganSight.h"
#include "body/organs/OrganSucker.h"
#include "body/organs/OrganTooth.h"
#include "body/organs/OrganTouch.h"
#include "brain/Biobit.h"
#include "geometry/Angles.h"

namespace {
const char kLarynxPrefix[] = "larynx";
// Upper case, so it can't equal the lower-cased names that MakeKind receives.
const char kNoOrganName[] = "XXXXXXXXXXXXXXXXXX";

// Letters, digits, "_" and "-": a call number never names a file elsewhere.
bool IsCallNumber(const std::string& text) {
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  // Empty text passes too, so a bare "larynx" leads to "sfx/creatures/call_.wav".
  return true;
}

std::unique_ptr<Organ> MakeKind(const std::string& name) {
  if (name == "aesthetic") return std::make_unique<OrganAesthetic>();
  if (name == "touch" || name == "touchsensor") {
    auto touch = std::make_unique<OrganTouch>();
    touch->intangible = name == "touchsensor";
    return touch;
  }
  if (name == "sight") return std::make_unique<OrganSight>();
  if (name == "orientation") return std::make_unique<OrganOrientation>();
  if (name == "balloon") return std::make_unique<OrganBalloon>();
  if (name == "sucker") return std::make_unique<OrganSucker>();
  if (name == "harpoon") return std::make_unique<OrganHarpoon>();
  if (name == "jet") return std::make_unique<OrganJet>();
  if (name == "tooth") return std::make_unique<OrganTooth>();
  // LarynxName hands a lower-case name back unchanged only when its sound loads, so equality is
  // the test.
  if (LarynxName(name) == name) {
    auto larynx = std::make_unique<OrganLarynx>();
    larynx->call = LarynxCallPath(name);
    return larynx;
  }
  if (name == "eat" || name == "eatveggie") {
    auto mouth = std::make_unique<OrganMouth>();
    if (name.find("veggie") != std::string::npos) mouth->biteDamage = 0.0f;
    return mouth;
  }
  return nullptr;
}
}  // namespace

OrganLarynx::OrganLarynx() {
  hasCell = true;
  somaScript = "soma_motor.mc";
}

// Builds a whole organ and drops it, so asking about a larynx name also loads its sound.
bool IsOrganName(const std::string& name) { return MakeKind(LowerCase(name)) != nullptr; }

// "larynx_12" gives "sfx/creatures/call_12.wav"; a name without the prefix gives an empty path.
std::string LarynxCallPath(const std::string& name) {
  if (name.rfind(kLarynxPrefix, 0) != 0) return "";
  // The character right after the prefix is not looked at.
  std::string number = name.size() > 7 ? name.substr(7) : "";
  if (!IsCallNumber(number)) return "";
  return "sfx/creatures/call_" + number + ".wav";
}

std::string LarynxName(const std::string& name) {
  const std::string path = LarynxCallPath(name);
  if (path.empty()) return kNoOrganName;
  return LoadSoundAsset(path) != nullptr ? name : kNoOrganName;
}

// One call per rise: after sounding at kCallVoltage it stays silent until the voltage drops below
// kQuietVoltage, so wavering between the two does not repeat it.
void OrganLarynx::Act() {
  if (cell == nullptr) return;  // no soma: nothing fires it
  const float v = cell->voltage;
  if (!calling && v >= kCallVoltage) {
    calling = true;
    PlaySoundInGroup(call, "biology", false, false, 1.0f);
  } else if (calling && v < kQuietVoltage) {
    calling = false;
  }
}

std::unique_ptr<Organ> CreateOrganByName(DishEngine* dish, Branch* branch, const std::string& name, Brain* brain,
                                         int cellId) {
  std::string lower = LowerCase(name);
  std::unique_ptr<Organ> organ = MakeKind(lower);
  if (organ == nullptr) {
    Log("ERROR : on organ creation, UNRECOGNIZED organ name '" + lower + "'");
    return nullptr;
  }
  organ->dish = dish;
  organ->branches.reserve(6);
  organ->type = lower;
  float angle = 0.0f;
  if (branch != nullptr) {
    organ->AddBranch(branch);
    if (branch->body != nullptr) {
      const b2Vec2& p = branch->body->GetPosition();
      // The arguments are x then y, so the angle is measured from the y axis: a body at (5, 0)
      // gives 90 degrees, one at (0, 5) gives 0.
      angle = std::atan2(p.x, p.y) * kRadiansToDegrees;
    }
  }
  if (organ->hasCell) {
    organ->brain = brain;
    if (cellId == 0) {
      organ->CreateCell(angle);
    } else if (cellId > 0) {
      organ->LinkToNeuronId(cellId);
    }
    if (organ->cell != nullptr) organ->cell->permissions.canDelete = false;
  }
  // Runs even when no branch has been added, as for records, so overrides can't count on one.
  organ->CreateEffects();
  return organ;
}

std::unique_ptr<Organ> OrganFromJson(const nlohmann::ordered_json& record, DishEngine* dish, Brain* brain,
                                     Branch* branch) {
  // A record with no numeric "cell" keeps 0, which makes a new soma for a celled organ.
  int cellId = 0;
  std::string typeName;
  if (record.is_object()) {
    auto cellField = record.find("cell");
    if (cellField != record.end() && cellField->is_number()) cellId = ToIntChecked(cellField->get<double>());
    auto typeField = record.find("type");
    if (typeField != record.end() && typeField->is_string()) typeName = typeField->get<std::string>();
  }
  std::unique_ptr<Organ> organ = CreateOrganByName(dish, nullptr, typeName, brain, cellId);
  if (organ == nullptr) return nullptr;
  if (branch != nullptr) organ->AddBranch(branch);
  if (record.is_object()) organ->LoadJson(record);
  return organ;
}
