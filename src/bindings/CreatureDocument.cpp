#include "bindings/CreatureDocument.h"

#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/CreatureDocumentScripts.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptText.h"
#include "body/limbs/Branch.h"
#include "body/limbs/BranchRecord.h"
#include "body/Creature.h"
#include "body/CreatureDocumentFields.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "body/muscles/Muscle.h"
#include "body/muscles/MotorUnit.h"
#include "body/muscles/Photophore.h"
#include "body/organs/Organ.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/NeuriteTypes.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "platform/ConsolePrint.h"
#include "platform/LongWork.h"

using nlohmann::ordered_json;
namespace Fields = DocumentFields;

namespace {

const char kVersion[] = "0.7.18";

// The sub-records of branches that other parts of the body write and read.
// Organs and limbs read for a creature become its own.
class DocumentParts final : public BranchPartRecords {
 public:
  explicit DocumentParts(Creature* owner = nullptr) : owner_(owner) {}
  ordered_json OrganToJson(const IOrgan& organ) const override {
    const auto* known = dynamic_cast<const Organ*>(&organ);
    return known != nullptr ? known->ToJson() : ordered_json::object();
  }
  void OrganFromJson(const ordered_json& object, DishEngine& dish, Brain* brain, Branch& branch) const override {
    // An unknown type is reported by the factory and leaves the branch without an organ.
    std::unique_ptr<Organ> organ = ::OrganFromJson(object, &dish, brain, &branch);
    if (organ != nullptr && owner_ != nullptr) owner_->AdoptOrgan(std::move(organ));
  }
  void OrganAddBranch(IOrgan& organ, Branch& branch) const override {
    if (auto* known = dynamic_cast<Organ*>(&organ)) known->AddBranch(&branch);
  }
  ordered_json LimbToJson(const Limb& limb) const override { return limb.ToJson(); }
  Limb* LimbFromJson(const ordered_json& object, Branch&) const override {
    return owner_ != nullptr ? owner_->AdoptLimb(Limb::FromJson(object)) : nullptr;
  }
  // The branch refers to the limb already.
  void LimbAddBranch(Limb& limb, Branch& branch) const override { limb.branches.push_back(&branch); }
  void OrganForgetBranch(IOrgan& organ, Branch& branch) const override {
    if (auto* known = dynamic_cast<Organ*>(&organ)) std::erase(known->branches, &branch);
    if (branch.organ == &organ) branch.organ = nullptr;
  }

 private:
  Creature* owner_;
};

const DocumentParts& Parts() {
  static const DocumentParts parts;
  return parts;
}

// The parts of the game's own kind (a test may give a creature others).
template <typename Kind, typename View>
std::vector<const Kind*> Own(const std::vector<View*>& parts) {
  std::vector<const Kind*> own;
  for (View* part : parts)
    if (const auto* mine = dynamic_cast<const Kind*>(part)) own.push_back(mine);
  return own;
}

// Why the document cannot be built at all, or the empty text.
std::string Refusal(const ordered_json& document) {
  if (std::string why = CreatureFileLimits::Check(document); !why.empty()) return why;
  if (!document.is_array()) return "it is not an array";
  if (document.size() < 9) return "it has " + std::to_string(document.size()) + " sections, not 9 or 10";
  for (int i = 0; i <= 6; ++i)
    if (!document[i].is_array()) return "its section [" + std::to_string(i) + "] is not an array";
  const ordered_json& branches = document[2];
  if (branches.empty()) return "it has no branch";
  for (const ordered_json& record : branches)
    if (!record.is_object()) return "a branch record is not an object";
  const size_t caps[] = {CreatureDocument::kMaxRecords, CreatureDocument::kMaxRecords, BranchRecord::kMaxRecords,
                         CreatureDocument::kMaxRecords};
  for (int i = 0; i < 4; ++i) {
    if (document[i].size() > caps[i])
      return "its section [" + std::to_string(i) + "] has more than " + std::to_string(caps[i]) + " records";
  }
  if (document.size() > 9 && document[9].is_array() && document[9].size() > CreatureDocument::kMaxRecords)
    return "its section [9] has more than " + std::to_string(CreatureDocument::kMaxRecords) + " records";
  // A record past its own cap of pieces is dropped whole and adds none.
  size_t pieces = 0;
  for (const ordered_json& record : branches) {
    auto verts = record.find("verts");
    if (verts != record.end() && verts->is_array() && verts->size() <= BranchRecord::kMaxPieces)
      pieces += verts->size();
  }
  if (pieces > CreatureDocument::kMaxPieces)
    return "its branches have " + std::to_string(pieces) + " pieces, more than the " +
           std::to_string(CreatureDocument::kMaxPieces) + " a creature may have";
  // A brain past its cap would come up empty: the creature is refused
  // whole rather than built without the brain it was saved with.
  if (document[4].size() > static_cast<size_t>(kShortNameCount))
    return "its brain has " + std::to_string(document[4].size()) + " biobits, more than the " +
           std::to_string(kShortNameCount) + " a brain can hold";
  return "";
}

// Removes the listed (record, entry) pairs, in record order, from the lists
// under key of a section's records, each list rebuilt once.
void DropEntries(ordered_json& section, const char* key, const std::vector<std::pair<size_t, size_t>>& dropped) {
  for (size_t i = 0; i < dropped.size();) {
    const size_t record = dropped[i].first;
    ordered_json& units = section[record][key];
    ordered_json kept = ordered_json::array();
    size_t n = 0;
    for (; i < dropped.size() && dropped[i].first == record; ++i) {
      for (; n < dropped[i].second; ++n) kept.push_back(std::move(units[n]));
      ++n;
    }
    for (; n < units.size(); ++n) kept.push_back(std::move(units[n]));
    units = std::move(kept);
  }
}

// The values a JSON value holds, itself included.
size_t ValueCount(const ordered_json& root) {
  size_t count = 0;
  std::vector<const ordered_json*> stack = {&root};
  while (!stack.empty()) {
    const ordered_json* value = stack.back();
    stack.pop_back();
    ++count;
    if (value->is_structured())
      for (const ordered_json& child : *value) stack.push_back(&child);
  }
  return count;
}

// A document may hold far more than its creature uses (unknown keys, long
// arrays no reader takes); the creature keeps what it would save then, with
// the document's header, rather than carry that into its undo steps, eggs
// and autosave.
void KeepOnlyWhatIsUsed(Creature& creature) {
  constexpr size_t kSlack = 10000;
  const size_t held = ValueCount(*creature.cachedJson);
  // Within the slack whatever the creature needs: most documents, no save made.
  if (held <= kSlack) return;
  ordered_json used = CreatureDocument::ToJson(creature);
  const size_t needed = ValueCount(used);
  if (held <= 4 * needed + kSlack) return;
  const ordered_json& header = (*creature.cachedJson)[8];
  if (ValueCount(header) <= 16) used[8] = header;
  Log("ERROR: the creature document holds " + std::to_string(held) + " values where its creature needs " +
      std::to_string(needed) + "; it keeps only those");
  creature.cachedJson = std::move(used);
}

// Whether the document has what a creature needs (said when not).
bool Buildable(const ordered_json& document);
// The line of the load's stop ("the load took more than 2000 ms"), or ""
// while it may go on; asks LongWork::Check.
std::string StoppedWhy();
// One load of a document: within the table's time, memory and lines, and
// out of memory anywhere refused rather than ended; a stop the load did not
// meet itself is said here.
template <typename Load>
std::unique_ptr<Creature> Guarded(Load&& load) {
  LongWork::Stretch stretch("the load", CreatureFileLimits::kLoadMs, CreatureFileLimits::kLoadBytes);
  ConsoleLineCap lines(CreatureFileLimits::kLoadLines, "the creature document's load");
  std::unique_ptr<Creature> creature;
  try {
    creature = load();
  } catch (const std::bad_alloc&) {
    // What the load built is freed as the stack unwinds; what it had put in
    // the world goes with the creature that holds it.
    Log("ERROR: refused a creature document: it needs more memory than there is");
    return nullptr;
  }
  if (stretch.Stopped() != LongWork::Stop::None && creature != nullptr) {
    Log("ERROR: refused a creature document: " + stretch.Why());
    creature->Destroy();
    return nullptr;
  }
  return creature;
}
// The creature of a buildable document, which it keeps as its cached document.
std::unique_ptr<Creature> Build(ordered_json document, DishEngine& dish);

}  // namespace

namespace CreatureDocument {

std::vector<b2Joint*> PruneJoints(const Creature& creature) {
  std::vector<b2Joint*> joints;
  for (b2Joint* joint : creature.joints) {
    if (joint == nullptr) {
      Log("ERROR: PRUNED null joint. You should track down where it came from!!");
      continue;
    }
    joints.push_back(joint);
  }
  for (ICreatureMuscle* muscle : creature.muscles) {
    if (muscle == nullptr) continue;
    for (int i = muscle->UnitCount() - 1; i >= 0; --i) {
      if (muscle->UnitJoint(i) != nullptr) continue;
      Log("ERROR: PRUNED muscle unit with null joint. You should track down where it came from!!");
      muscle->RemoveUnit(i);
    }
    for (int i = 0; i < muscle->UnitCount(); ++i) joints.push_back(muscle->UnitJoint(i));
  }
  return joints;
}

ordered_json JointsToJson(const std::vector<b2Joint*>& joints, const std::vector<b2Body*>& bodies) {
  ordered_json records = ordered_json::array();
  // Each body's place, found once: the last place of a body counts.
  std::unordered_map<const b2Body*, int> places;
  for (size_t i = 0; i < bodies.size(); ++i) places[bodies[i]] = static_cast<int>(i);
  auto placeOf = [&places](const b2Body* body) {
    auto found = places.find(body);
    return found == places.end() ? -1 : found->second;
  };
  for (b2Joint* joint : joints) {
    ordered_json r = ordered_json::object();
    r["id"] = static_cast<int>(records.size());
    r["t"] = static_cast<int>(joint->GetType());
    const int a = placeOf(joint->GetBodyA());
    const int b = placeOf(joint->GetBodyB());
    if (a < 0 || b < 0) Log("ERROR: could not find joint's bodies while saving");
    r["A"] = a;
    r["B"] = b;
    if (const JointData* data = JointDataOf(joint)) {
      r["1x"] = JsonDecimal(4, data->anchorA.x);
      r["1y"] = JsonDecimal(4, data->anchorA.y);
      r["2x"] = JsonDecimal(4, data->anchorB.x);
      r["2y"] = JsonDecimal(4, data->anchorB.y);
    }
    if (joint->GetType() == e_revoluteJoint) {
      const float upper = static_cast<b2RevoluteJoint*>(joint)->GetUpperLimit();
      r["f"] = JsonDecimal(4, std::fabs(upper / BranchAngles::kDegToRad));
    }
    records.push_back(r);
  }
  return records;
}

ordered_json HeaderToJson(const Creature& creature) {
  return ordered_json::array({{{"version", kVersion}}, {{"name", creature.name}}});
}

std::string NameInHeader(const ordered_json& document) {
  if (!document.is_array() || document.size() < 9 || !document[8].is_array()) return "";
  for (const ordered_json& entry : document[8]) {
    if (!entry.is_object()) continue;
    auto name = entry.find("name");
    if (name != entry.end() && name->is_string()) return name->get<std::string>();
  }
  return "";
}

void SetNameInHeader(ordered_json& document, const std::string& name) {
  if (!document.is_array() || document.size() < 9 || !document[8].is_array()) return;
  for (ordered_json& entry : document[8]) {
    if (!entry.is_object()) continue;
    auto found = entry.find("name");
    if (found != entry.end() && found->is_string()) {
      *found = name;
      return;
    }
  }
  document[8].push_back({{"name", name}});
}

ordered_json ToJson(const Creature& creature) {
  Brain* brain = creature.brain.get();
  // Somas destroyed this frame are freed first, so that no part's record
  // names one the biobit section leaves out.
  if (brain != nullptr) brain->RemoveDeletedBiobits();
  DocumentScriptsScope writing(DocumentScriptsOf(brain));
  const std::vector<b2Joint*> joints = PruneJoints(creature);
  const std::vector<b2Body*> bodies = creature.CollectBodies();
  ordered_json document = ordered_json::array();
  document.push_back(JointsToJson(joints, bodies));
  ordered_json springs = ordered_json::array();
  for (const auto& r : PhysicsEngine::JointDataToJson(joints))
    springs.push_back({{"type", r["type"]}, {"k", r["k"]}, {"damp", r["damp"]}, {"id", r["id"]}});
  document.push_back(springs);
  document.push_back(BranchRecord::ToJson(creature.branches, bodies, &Parts()));
  document.push_back(Muscle::ToJson(Own<Muscle>(creature.muscles), joints));
  ordered_json biobits = ordered_json::array();
  ordered_json cells = ordered_json::array();
  ordered_json channels = ordered_json::array();
  if (brain != nullptr) {
    biobits = SaveBiobitsToJson(*brain);
    std::map<int32_t, int32_t> rehashed;
    cells = SaveBiobitScripts(*brain, &rehashed);
    for (ordered_json& record : biobits) {
      auto it = rehashed.find(Json::GetInt(record, "script", 0));
      if (it != rehashed.end()) record["script"] = it->second;
    }
    channels = SaveChannelScripts(*brain);
  }
  document.push_back(biobits);
  document.push_back(cells);
  document.push_back(channels);
  document.push_back(SaveLightScripts(creature.CollectLights()));
  document.push_back(HeaderToJson(creature));
  document.push_back(Photophore::ToJson(Own<Photophore>(creature.photophores)));
  return document;
}

std::string ToJsonText(const Creature& creature) {
  return ToJson(creature).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json ToJsonFromCache(const Creature& creature) {
  const ordered_json fresh = ToJson(creature);
  if (!creature.cachedJson || !creature.cachedJson->is_array() || creature.cachedJson->size() < 9) return fresh;
  const ordered_json& cached = *creature.cachedJson;
  ordered_json document = ordered_json::array();
  for (size_t i = 0; i < 10; ++i) {
    const bool fromBrain = i == 4 || i == 5 || i == 6;
    if (fromBrain || (i == 9 && cached.size() < 10)) {
      document.push_back(fresh[i]);
    } else {
      document.push_back(cached[i]);
    }
  }
  return document;
}

std::vector<b2Joint*> JointsFromJson(const ordered_json& joints, const ordered_json& springs,
                                     const std::map<int, b2Body*>& bodies, PhysicsEngine& physics) {
  std::vector<b2Joint*> made;
  auto bodyNumbered = [&](int number) -> b2Body* {
    auto found = bodies.find(number);
    return found == bodies.end() ? nullptr : found->second;
  };
  // The spring of each id, found once: the last record of an id counts.
  std::unordered_map<int, const ordered_json*> springOf;
  if (springs.is_array()) {
    for (const ordered_json& spring : springs)
      if (spring.is_object()) springOf[Json::GetInt(spring, "id", -1)] = &spring;
  }
  size_t done = 0;
  for (const ordered_json& record : joints) {
    if (++done % 1024 == 0 && LongWork::Check() != LongWork::Stop::None) break;
    if (!record.is_object() || Json::Find(record, "muscle") != nullptr) continue;
    const int id = Json::GetInt(record, "id", 0);
    b2Body* a = bodyNumbered(Json::GetInt(record, "A", -1));
    b2Body* b = bodyNumbered(Json::GetInt(record, "B", -1));
    if (a == nullptr || b == nullptr) {
      Log("ERROR: dropped joint " + std::to_string(id) + ": its bodies are not branches of the creature");
      continue;
    }
    const Vector2 anchor(Fields::Coordinate(record, "1x"), Fields::Coordinate(record, "1y"));
    float k = 0.0f;
    float damp = 0.0f;
    if (auto spring = springOf.find(id); spring != springOf.end()) {
      k = Fields::Float(*spring->second, "k", 0.0f, 0.0f, 1e6f);
      damp = Fields::Float(*spring->second, "damp", 0.0f, 0.0f, 1e6f);
    }
    const int type = Json::GetInt(record, "t", 0);
    b2Joint* joint = nullptr;
    if (type == e_weldJoint) {
      joint = physics.CreateWeldJoint(a, b);
    } else if (type == e_revoluteJoint) {
      const char* key = Json::Find(record, "freedom") != nullptr ? "freedom" : "f";
      float limit = 180.0f;
      if (Json::Find(record, key) != nullptr) {
        limit = std::fabs(Fields::Float(record, key, 0.0f, -180.0f, 180.0f));
        if (!(limit > 0.0f)) {
          Log(std::string("ERROR: joint ") + std::to_string(id) + " has no freedom in (0, 180]; 180 used");
          limit = 180.0f;
        }
      }
      joint = physics.CreateRevoluteJoint(a, b, &anchor, k, limit, damp);
    } else {
      Log("UNKNOWN JOINT TYPE " + std::to_string(type));
    }
    if (joint != nullptr) made.push_back(joint);
  }
  return made;
}

std::string Unquoted(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'q' || text[i + 1] == 'Q')) {
      out += text[++i] == 'q' ? '"' : '\'';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::unique_ptr<Creature> FromJsonText(const std::string& input, DishEngine& dish) {
  if (input.empty() || input[0] != '[') {
    Log("ERROR: tried to load invalid creature json");
    return nullptr;
  }
  if (input.size() > kMaxTextBytes) {
    Log("ERROR: refused a creature json of " + std::to_string(input.size()) + " bytes (more than " +
        std::to_string(kMaxTextBytes) + ")");
    return nullptr;
  }
  return Guarded([&]() -> std::unique_ptr<Creature> {
    const int32_t h = ScriptHash(input);
    Log("+++ LOADING creature json " + IntToLetters(h) + "   (" + std::to_string(h) + ") +++");
    std::string quoted;
    const std::string* text = &input;
    if (input.find("$q") != std::string::npos) {
      quoted = Unquoted(input);
      text = &quoted;
    }
    Json::OrderedParseResult parsed = Json::ParseOrdered(*text, CreatureFileLimits::ParseLimits());
    std::string().swap(quoted);  // its buffer too, before the build
    if (parsed.pastLimits) {
      Log("ERROR: refused a creature document: " + parsed.error);
      return nullptr;
    }
    if (!parsed.Ok()) {
      Log("ERROR: tried to load invalid creature json: it does not parse");
      return nullptr;
    }
    if (!Buildable(parsed.value)) return nullptr;
    return Build(std::move(parsed.value), dish);
  });
}

std::unique_ptr<Creature> FromJson(const ordered_json& document, DishEngine& dish) {
  return Guarded([&]() -> std::unique_ptr<Creature> {
    if (!Buildable(document)) return nullptr;
    return Build(document, dish);
  });
}

std::unique_ptr<Creature> FromJson(ordered_json&& document, DishEngine& dish) {
  return Guarded([&]() -> std::unique_ptr<Creature> {
    if (!Buildable(document)) return nullptr;
    return Build(std::move(document), dish);
  });
}

}  // namespace CreatureDocument

namespace {

std::string StoppedWhy() {
  const LongWork::Stop stop = LongWork::Check();
  if (stop == LongWork::Stop::None) return "";
  const LongWork::Stretch* stretch = LongWork::Current();
  if (stretch != nullptr && stretch->Stopped() != LongWork::Stop::None) return stretch->Why();
  return LongWork::Describe(stop, 0, 0);
}

bool Buildable(const ordered_json& document) {
  if (const std::string why = Refusal(document); !why.empty()) {
    Log("ERROR: refused a creature document: " + why);
    return false;
  }
  return true;
}

std::unique_ptr<Creature> Build(ordered_json kept, DishEngine& dish) {
  if (dish.physics == nullptr || dish.physics->world == nullptr) {
    Log("ERROR: refused a creature document: the dish has no world");
    return nullptr;
  }
  // A stranger's thousands of bad records are said in a few lines.
  std::optional<LogFaultLimit> faults;
  faults.emplace(50, "the creature document");
  auto creature = std::make_unique<Creature>();
  creature->Init(&dish);
  // Refused, stopped or out of memory part way, nothing of it stays in the dish.
  struct Unbuilt {
    Creature* creature;
    ~Unbuilt() {
      if (creature == nullptr) return;
      try {
        creature->Destroy();
      } catch (const std::bad_alloc&) {
      }
    }
  } unbuilt{creature.get()};
  // Past the load's time or memory the rest is not built: said once.
  auto stopped = [&faults]() {
    const std::string why = StoppedWhy();
    if (why.empty()) return false;
    faults.reset();
    Log("ERROR: refused a creature document: " + why);
    return true;
  };
  creature->cachedJson = std::move(kept);
  const ordered_json& document = *creature->cachedJson;
  Brain& brain = *creature->brain;

  auto scripts = std::make_shared<DocumentScripts>();
  const ordered_json* lights = document[7].is_array() ? &document[7] : nullptr;
  LoadDocumentScripts(*scripts, &document[6], &document[5], lights);
  brain.documentScripts = scripts;
  if (stopped()) return nullptr;
  DocumentScriptsScope reading(scripts.get());
  // The keys its scripts made while it loaded do not outlive the load (the
  // document forgets any made later when it goes).
  struct ForgetKeys {
    DocumentScripts& scripts;
    ~ForgetKeys() { scripts.allowance.ForgetNames(); }
  } forgetKeys{*scripts};

  DroppedSynapses dropped;
  LoadBiobitsFromJson(document[4], brain, &dropped);
  // The creature's document (what its egg, its return to the workshop and
  // the autosave hold) leaves them out too: loaded again it would drop
  // and log them again at every hatch.
  DropEntries((*creature->cachedJson)[4], "syns", dropped);
  if (stopped()) return nullptr;

  // An organ read back without a neuron tries for one again; in a full brain
  // it goes without, as when it was made, and the log was told then.
  brain.noRoomReported = true;
  const DocumentParts parts(creature.get());
  BranchRecord::BodyNumbers bodies;
  std::string refusal;
  auto branches =
      BranchRecord::FromJson(document[2], dish, &brain, CollisionGroupFor(creature->id), &parts, &bodies, &refusal);
  brain.noRoomReported = false;
  // Out of memory before the creature holds them all, the rest go too.
  struct Unheld {
    std::vector<std::unique_ptr<Branch>>& branches;
    const DocumentParts& parts;
    ~Unheld() {
      for (auto& branch : branches) BranchRecord::Discard(branch, &parts);
    }
  } unheld{branches, parts};
  if (branches.empty()) {
    if (stopped()) return nullptr;
    faults.reset();  // the refusal is always said
    Log("ERROR: refused a creature document: " + (refusal.empty() ? "none of its branches could be built" : refusal));
    return nullptr;
  }
  for (auto& branch : branches) {
    Branch* b = creature->Own(std::move(branch));
    b->creature = creature.get();
    creature->branches.push_back(b);
  }
  if (stopped()) return nullptr;

  // The muscles claim their joint records ("muscle"), which the joint loader skips.
  ordered_json jointRecords = document[0];
  std::vector<std::pair<size_t, size_t>> droppedUnits;
  for (auto& muscle :
       Muscle::FromJson(document[3], jointRecords, bodies, dish.physics->world.get(), &brain, &droppedUnits))
    creature->AdoptMuscle(std::move(muscle));
  // Nor does it keep the motor units left out: a stranger's million unit
  // records would ride along in every undo step, egg and autosave.
  DropEntries((*creature->cachedJson)[3], "units", droppedUnits);
  if (stopped()) return nullptr;
  if (document.size() > 9 && document[9].is_array()) {
    for (auto& photophore : Photophore::FromJson(creature->CollectLights(), document[9], &brain))
      creature->AdoptPhotophore(std::move(photophore));
  }

  for (Branch* b : creature->branches) creature->AdoptBranch(b);
  creature->SetPosition(Vector2(), 0.0f);
  // A joint takes its rest angle from its bodies as they lie: a document
  // written mid-swim holds a bent pose, so the joints are made only once the
  // placement has laid the branches out as designed.
  for (b2Joint* joint : CreatureDocument::JointsFromJson(jointRecords, document[1], bodies, *dish.physics))
    creature->AddJoint(joint);
  if (stopped()) return nullptr;
  // A pile of pieces costs its first step seconds: refused as it lies.
  const size_t overlapping =
      BranchRecord::OverlappingPiecePairs(creature->CollectBodies(), CreatureFileLimits::kOverlappingPiecePairs);
  if (stopped()) return nullptr;
  if (overlapping > CreatureFileLimits::kOverlappingPiecePairs) {
    faults.reset();  // the refusal is always said
    Log("ERROR: refused a creature document: its pieces overlap in more than " +
        std::to_string(CreatureFileLimits::kOverlappingPiecePairs) + " pairs");
    return nullptr;
  }
  for (ICreatureMuscle* view : creature->muscles) {
    if (auto* muscle = dynamic_cast<Muscle*>(view)) {
      for (auto& unit : muscle->units) unit->CreateSprites();
    }
  }
  creature->UpdateMass();
  for (Branch* b : creature->branches)
    if (b->Parent() == nullptr) creature->baseBranch = b;
  KeepOnlyWhatIsUsed(*creature);
  if (stopped()) return nullptr;
  Log("+++++ finished creature load ++++");
  unbuilt.creature = nullptr;
  return creature;
}

}  // namespace

namespace CreatureDocument {

void InstallCreatureDocument() {
  TheCreaturePartMakers().document = [](const Creature& creature) { return ToJson(creature); };
}

}  // namespace CreatureDocument
