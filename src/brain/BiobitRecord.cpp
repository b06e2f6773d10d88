/*
 * Turns a brain's biobits into a JSON array of flat records and builds them back from one. Both
 * ways pass through a BiobitDef: saving fills one from a live biobit and writes it out, loading
 * reads one from a record and applies it. Records refer to each other by id, so loading takes
 * several passes: ganglia first, then the biobits, then links, synapses and bundles once the ids
 * can be looked up, and last the work that starts at somas. The new biobits stay in a local list
 * until the brain takes them over at the end.
 */
#include "brain/BiobitRecord.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/cells/CellScriptRunner.h"
#include "brain/Ganglion.h"
#include "brain/Vector3Map.h"
#include "brain/cells/Synapse.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"

using nlohmann::ordered_json;

namespace {

// No more ganglia than biobits can be useful; larger indices are refused so a
// hostile document cannot make millions of them.
const int kMaxGanglionIndex = kShortNameCount - 1;

// The name must be longer than the ending itself: "a.svg" goes on to the file name check, while a
// bare ".svg" is refused here.
bool IsSafeGraphicName(const std::string& name) {
  const std::string ending = ".svg";
  return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
         Files::IsSafeName(name);
}

}  // namespace

namespace {

// Takes a snapshot of a live biobit. A missing ganglion or cell becomes 0, which is also what a
// record without those keys reads as.
BiobitDef DefOf(const Biobit& b) {
  BiobitDef def;
  Ganglion* ganglion = b.GetGanglion();
  def.ganglion = ganglion ? ganglion->id : 0;
  def.cell = b.GetCell() ? b.GetCell()->id : 0;
  def.id = b.Id();
  if (b.Tile()) def.at = TruncateCube(b.Tile()->coordinate);
  // Only a soma's name is stored; loading copies it from the soma to the rest of its neurite.
  if (b.IsSoma()) def.name = b.name;
  def.canMove = b.permissions.canMove;
  def.canConnect = b.permissions.canConnect;
  def.canAcceptConnections = b.permissions.canAcceptConnections;
  def.canDelete = b.permissions.canDelete;
  def.ghost = b.IsGhost();
  if (b.HasCustomGraphic()) def.graphic = b.look.graphic;
  def.script = b.ScriptHash();
  def.options = b.Options();
  for (const Biobit* n : b.Neighbours()) def.links.push_back(n->Id());
  if (!b.Synapses().empty()) {
    ordered_json syns = ordered_json::array();
    for (const auto& s : b.Synapses()) syns.push_back(s->ToJson());
    def.synapses = syns;
  }
  if (b.IsBundleBase()) {
    def.bundle.emplace();
    // Starts at 1 because the list belongs to the base's own record: with members 7, 9 and 12 on
    // base 7, the stored list is 9, 12.
    for (size_t i = 1; i < b.GetBundle()->members.size(); ++i) def.bundle->push_back(b.GetBundle()->members[i]->Id());
  }
  return def;
}

// Leaves out what equals the default in ReadDef, so the two must change together. An immovable
// biobit gets no "move" key and reads back as false; a connectable one gets no "cxn" key and reads
// back as true.
ordered_json WriteRecord(const BiobitDef& def) {
  ordered_json record = ordered_json::object();
  record["gang"] = def.ganglion;
  record["cid"] = def.cell;
  record["id"] = def.id;
  record["x"] = def.at.x;
  record["y"] = def.at.y;
  record["z"] = def.at.z;
  if (def.name) record["name"] = *def.name;
  if (def.canMove) record["move"] = true;
  if (!def.canConnect) record["cxn"] = false;
  if (!def.canAcceptConnections) record["acceptcxn"] = false;
  if (!def.canDelete) record["del"] = false;
  if (def.ghost) record["ghost"] = true;
  if (def.graphic) record["gfx"] = *def.graphic;
  record["script"] = def.script;
  ChoicesToJson(record, def.options);
  if (!def.links.empty()) record["cxns"] = def.links;
  if (def.synapses) record["syns"] = *def.synapses;
  // Tests whether there is a bundle, not whether the list has entries, so a base with no other
  // members still writes an empty list and is made a bundle base again on loading.
  if (def.bundle) record["bundle"] = *def.bundle;
  return record;
}

// The ids of a list, skipping entries that are not numbers.
std::vector<int> Ids(const ordered_json& list) {
  std::vector<int> ids;
  for (const auto& id : list)
    if (id.is_number()) ids.push_back(ToIntChecked(id.get<double>()));
  return ids;
}

// The record past its "gang"; the name stays unread (a soma takes its
// script's) and the graphic is checked when the biobit is built.
BiobitDef ReadDef(const ordered_json& record, int ganglion, size_t* droppedOptions) {
  BiobitDef def;
  def.ganglion = ganglion;
  def.id = Json::GetInt(record, "id", 0);
  def.cell = Json::GetInt(record, "cid", 0);
  def.ghost = Json::GetBool(record, "ghost", false);
  def.canMove = Json::GetBool(record, "move", false);
  def.canConnect = Json::GetBool(record, "cxn", true);
  def.canAcceptConnections = Json::GetBool(record, "acceptcxn", true);
  def.canDelete = Json::GetBool(record, "del", true);
  def.script = Json::GetInt(record, "script", 0);
  def.options = ChoicesFromJson(record, droppedOptions);
  def.at = {Json::GetInt(record, "x", 0), Json::GetInt(record, "y", 0), Json::GetInt(record, "z", 0)};
  auto gfx = record.find("gfx");
  // A graphic that is not a string counts as none; the rest of the record is still read.
  if (gfx != record.end() && gfx->is_string()) def.graphic = gfx->get<std::string>();
  if (const ordered_json* cxns = Json::GetArray(record, "cxns")) def.links = Ids(*cxns);
  if (const ordered_json* syns = Json::GetArray(record, "syns")) def.synapses = *syns;
  if (const ordered_json* members = Json::GetArray(record, "bundle")) def.bundle = Ids(*members);
  return def;
}

}  // namespace

ordered_json BiobitToJson(const Biobit& b) { return WriteRecord(DefOf(b)); }

ordered_json SaveBiobitsToJson(Brain& brain) {
  // Done first so that biobits already marked as deleted get no record; saving therefore changes
  // the brain.
  brain.RemoveDeletedBiobits();
  ordered_json records = ordered_json::array();
  for (const auto& b : brain.Biobits()) records.push_back(BiobitToJson(*b));
  return records;
}

// Replaces the brain's contents with the records and returns the new biobits, which the brain owns
// by then. Input that is not an array, or is too long, still clears the brain and leaves one empty
// ganglion. If dropped is given, it receives pairs of record index and synapse index for repeated
// synapses and those past the cap, but not for entries that fail to parse or start at another
// biobit.
std::vector<Biobit*> LoadBiobitsFromJson(const ordered_json& input, Brain& brain, DroppedSynapses* dropped) {
  static const ordered_json kEmpty = ordered_json::array();
  const ordered_json* records = input.is_array() ? &input : &kEmpty;
  if (records->size() > static_cast<size_t>(kShortNameCount)) {
    Log("ERROR: a brain of " + std::to_string(records->size()) + " biobits is more than the " +
        std::to_string(kShortNameCount) + " a brain can hold; not loaded");
    records = &kEmpty;
  }

  // The pointers are copied out first, so the loop does not walk the brain's own list while
  // ganglia are being destroyed.
  std::vector<Ganglion*> old;
  for (const auto& g : brain.Ganglia()) old.push_back(g.get());
  for (Ganglion* g : old) brain.DestroyGanglion(g, true);

  // Makes ganglia for every index up to the highest used, since biobits find theirs by position:
  // records for 0 and 3 make four, two of them empty. With no usable record there is still one,
  // which the front() below needs. The range test must match the one in the building loop, or an
  // index could run past the list.
  int highest = 0;
  for (const auto& record : *records) {
    if (!record.is_object()) continue;
    int gang = Json::GetInt(record, "gang", 0);
    if (gang >= 0 && gang <= kMaxGanglionIndex) highest = std::max(highest, gang);
  }
  for (int i = 0; i <= highest; ++i) brain.AddGanglion();
  brain.SetCurrentGanglion(brain.Ganglia().front().get());

  std::vector<std::unique_ptr<Biobit>> owned;
  std::vector<std::pair<Biobit*, BiobitDef>> loaded;
  // Runs parallel to loaded, as skipped records make the two counts differ: if record 1 of three
  // is skipped, loaded[1] comes from record 2.
  std::vector<size_t> recordIndex;  // of each loaded biobit's record
  std::map<int, Biobit*> byId;
  size_t droppedOptions = 0;  // said once, like the links below
  for (size_t index = 0; index < records->size(); ++index) {
    const ordered_json& record = (*records)[index];
    if (!record.is_object()) continue;
    int gang = Json::GetInt(record, "gang", 0);
    if (gang < 0 || gang > kMaxGanglionIndex) {
      Log("ERROR: skipped a biobit record for ganglion " + std::to_string(gang));
      continue;
    }
    BiobitDef def = ReadDef(record, gang, &droppedOptions);
    auto biobit = std::make_unique<Biobit>();
    Biobit* b = biobit.get();
    b->Setup();
    b->SetStoredId(def.id);
    b->SetCell(brain.GetOrCreateCell(def.cell));
    // The flag is set on the cell, not on the biobit, and a record without it leaves the cell's
    // flag as it was.
    if (def.ghost) b->GetCell()->ghost = true;
    b->permissions.canMove = def.canMove;
    b->permissions.canConnect = def.canConnect;
    b->permissions.canAcceptConnections = def.canAcceptConnections;
    b->permissions.canDelete = def.canDelete;
    b->SetScriptHash(def.script);
    b->ResetChannels(&def.options);
    if (CellScriptRunner* runner = GetCellScriptRunner()) runner->ApplyToBiobit(*b, b->ScriptHash());
    Ganglion* ganglion = brain.Ganglia()[static_cast<size_t>(gang)].get();
    b->PlaceOnTile(ganglion->GetTileAt(def.at.x, def.at.y, def.at.z), true);
    if (def.graphic) {
      // The graphic becomes a path under the cell graphics: only a plain
      // drawing name may.
      const std::string& name = *def.graphic;
      if (IsSafeGraphicName(name)) {
        b->SetCustomGraphic(name);
      } else {
        std::string shown;
        // Cuts the name to 80 characters and turns everything but printable ASCII into '?', so
        // that a record cannot break up the log with line ends or control codes.
        for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
        Log("ERROR: dropped the graphic '" + shown + "' of biobit " + std::to_string(b->Id()) +
            ": not a plain .svg file name");
      }
    }
    // If two biobits have the same id, both are kept, but links, synapses and bundles that name
    // the id reach the later one.
    byId[b->Id()] = b;
    // The def is moved away here, so the steps that read it, including the reference to its
    // graphic name, have to come before this.
    loaded.emplace_back(b, std::move(def));
    recordIndex.push_back(index);
    owned.push_back(std::move(biobit));
  }

  size_t synapses = 0;
  size_t surplusLinks = 0;  // said once: a line per biobit would flood the log
  // A separate pass, because a record may name biobits that come after it; by now byId holds all
  // that were loaded.
  for (size_t at = 0; at < loaded.size(); ++at) {
    auto& [b, def] = loaded[at];
    // Each tile's walks over its neighbours (depth, neurites) grow with
    // their number: a stranger's biobit linked to hundreds stalled the load.
    for (int id : def.links) {
      auto it = byId.find(id);
      // Passes over ids that match no biobit, links to itself and links already made, without
      // counting them as surplus.
      if (it == byId.end() || it->second == b || b->Neighbours().Contains(it->second)) continue;
      // Both ends must have room, as a link adds to the neighbours of each.
      if (b->Neighbours().size() >= kMaxLinks || it->second->Neighbours().size() >= kMaxLinks) {
        ++surplusLinks;
        continue;
      }
      Biobit::Connect(b, it->second);
    }
    if (def.synapses) {
      int repeated = 0;
      int past = 0;
      for (size_t entryIndex = 0; entryIndex < def.synapses->size(); ++entryIndex) {
        const ordered_json& entry = (*def.synapses)[entryIndex];
        // Checked before the synapse makes its channels: one synapse per
        // post biobit, as the brain view makes them, and a cap on the rest
        // (each runs its channels' scripts as it is made).
        auto post = byId.find(Json::GetInt(entry, "post", 0));
        const bool again = post != byId.end() && b->HasSynapseTo(post->second);
        // A repeated synapse counts as repeated even when the cap is reached too, so each dropped
        // entry is logged under one reason. The cap is for the whole brain, while the two counters
        // start afresh with each biobit.
        if (again || synapses >= kMaxSynapses) {
          ++(again ? repeated : past);
          if (dropped != nullptr) dropped->emplace_back(recordIndex[at], entryIndex);
          continue;
        }
        std::unique_ptr<Synapse> synapse = Synapse::FromJson(entry, byId, &droppedOptions);
        if (!synapse) continue;
        if (synapse->pre != b) {
          // A synapse always lives with its pre biobit; one filed elsewhere
          // would outlive that biobit.
          Log("ERROR: dropped a synapse filed under biobit " + std::to_string(b->Id()) + " but starting at " +
              std::to_string(synapse->pre->Id()));
          // The synapse made its channels while being read, so they are taken down before it is
          // destroyed at the end of this turn.
          synapse->RemoveChannels();
          continue;
        }
        b->TakeSynapse(std::move(synapse));
        // Counted only once the biobit has taken it, so entries that failed to parse or were
        // misfiled use up none of the cap.
        ++synapses;
      }
      if (repeated > 0)
        Log("ERROR: dropped " + std::to_string(repeated) + " synapses of biobit " + std::to_string(b->Id()) +
            " onto a biobit it already synapses onto");
      if (past > 0)
        Log("ERROR: dropped " + std::to_string(past) + " synapses of biobit " + std::to_string(b->Id()) + " past the " +
            std::to_string(kMaxSynapses) + " a brain may hold");
      b->MarkChanged();
    }
    if (def.bundle) {
      Bundle* bundle = b->MakeBundle();
      for (int id : *def.bundle) {
        auto it = byId.find(id);
        if (it != byId.end()) bundle->AddBiobit(it->second);
      }
    }
  }

  if (droppedOptions > 0)
    Log("ERROR: dropped " + std::to_string(droppedOptions) + " options past the " +
        std::to_string(ChoiceLimits::kMostOptions) + " a biobit or synapse keeps, or with a text longer than " +
        std::to_string(ChoiceLimits::kMostTextBytes) + " bytes");
  if (surplusLinks > 0)
    Log("ERROR: dropped " + std::to_string(surplusLinks) + " links past the " + std::to_string(kMaxLinks) +
        " a loaded biobit keeps");
  std::vector<Biobit*> result;
  for (auto& entry : loaded) result.push_back(entry.first);
  // Runs after the linking pass because collecting a neurite follows the links. The soma's depth
  // is set to 0 before its parts are gathered and given its name.
  for (Biobit* b : result) {
    if (!b->IsSoma()) continue;
    b->SetDepth(0);
    for (Biobit* part : b->CollectNeurite(nullptr, true)) part->name = b->name;
    if (b->GetCell()) b->GetCell()->SetupSolver();
  }
  // Ownership passes to the brain here; the pointers in result stay valid because the biobits
  // themselves do not move.
  brain.ReplaceBiobits(std::move(owned));
  return result;
}
