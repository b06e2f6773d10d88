#include "brain/BiobitRecord.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Bundle.h"
#include "brain/Cell.h"
#include "brain/Choice.h"
#include "brain/CellScriptRunner.h"
#include "brain/Ganglion.h"
#include "brain/Vector3Map.h"
#include "brain/Synapse.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Numbers.h"

using nlohmann::ordered_json;

namespace {

// No more ganglia than biobits can be useful; larger indices are refused so a
// hostile document cannot make millions of them.
const int kMaxGanglionIndex = kShortNameCount - 1;

bool IsSafeGraphicName(const std::string& name) {
  const std::string ending = ".svg";
  return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
         Files::IsSafeName(name);
}

}  // namespace

ordered_json BiobitToJson(const Biobit& b) {
  ordered_json record = ordered_json::object();
  Ganglion* ganglion = b.GetGanglion();
  record["gang"] = ganglion ? ganglion->id : 0;
  record["cid"] = b.cell ? b.cell->id : 0;
  record["id"] = b.id;
  CubeInts at = b.tile ? TruncateCube(b.tile->coordinate) : CubeInts{};
  record["x"] = at.x;
  record["y"] = at.y;
  record["z"] = at.z;
  if (b.IsSoma()) record["name"] = b.name;
  if (b.canMove) record["move"] = true;
  if (!b.canConnect) record["cxn"] = false;
  if (!b.canAcceptConnections) record["acceptcxn"] = false;
  if (!b.canDelete) record["del"] = false;
  if (b.IsGhost()) record["ghost"] = true;
  if (b.customGraphic) record["gfx"] = b.graphic;
  record["script"] = b.scriptHash;
  ChoicesToJson(record, b.options);
  if (!b.neighbours.empty()) {
    ordered_json ids = ordered_json::array();
    for (const Biobit* n : b.neighbours) ids.push_back(n->id);
    record["cxns"] = ids;
  }
  if (!b.synapses.empty()) {
    ordered_json syns = ordered_json::array();
    for (const auto& s : b.synapses) syns.push_back(s->ToJson());
    record["syns"] = syns;
  }
  if (b.IsBundleBase()) {
    ordered_json ids = ordered_json::array();
    for (size_t i = 1; i < b.bundle->members.size(); ++i) ids.push_back(b.bundle->members[i]->id);
    record["bundle"] = ids;
  }
  return record;
}

ordered_json SaveBiobitsToJson(Brain& brain) {
  brain.RemoveDeletedBiobits();
  ordered_json records = ordered_json::array();
  for (const auto& b : brain.Biobits()) records.push_back(BiobitToJson(*b));
  return records;
}

std::vector<Biobit*> LoadBiobitsFromJson(const ordered_json& input, Brain& brain) {
  static const ordered_json kEmpty = ordered_json::array();
  const ordered_json* records = input.is_array() ? &input : &kEmpty;
  if (records->size() > static_cast<size_t>(kShortNameCount)) {
    Log("ERROR: a brain of " + std::to_string(records->size()) + " biobits is more than the " +
        std::to_string(kShortNameCount) + " a brain can hold; not loaded");
    records = &kEmpty;
  }

  std::vector<Ganglion*> old;
  for (const auto& g : brain.Ganglia()) old.push_back(g.get());
  for (Ganglion* g : old) brain.DestroyGanglion(g, true);

  int highest = 0;
  for (const auto& record : *records) {
    if (!record.is_object()) continue;
    int gang = Json::GetInt(record, "gang", 0);
    if (gang >= 0 && gang <= kMaxGanglionIndex) highest = std::max(highest, gang);
  }
  for (int i = 0; i <= highest; ++i) brain.AddGanglion();
  brain.SetCurrentGanglion(brain.Ganglia().front().get());

  std::vector<std::unique_ptr<Biobit>> owned;
  std::vector<std::pair<Biobit*, const ordered_json*>> loaded;
  std::map<int, Biobit*> byId;
  for (const auto& record : *records) {
    if (!record.is_object()) continue;
    int gang = Json::GetInt(record, "gang", 0);
    if (gang < 0 || gang > kMaxGanglionIndex) {
      Log("ERROR: skipped a biobit record for ganglion " + std::to_string(gang));
      continue;
    }
    auto biobit = std::make_unique<Biobit>();
    Biobit* b = biobit.get();
    b->Setup();
    b->id = Json::GetInt(record, "id", 0);
    b->cell = brain.GetOrCreateCell(Json::GetInt(record, "cid", 0));
    b->cell->biobits.push_back(b);
    if (Json::GetBool(record, "ghost", false)) b->cell->ghost = true;
    b->canMove = Json::GetBool(record, "move", false);
    b->canConnect = Json::GetBool(record, "cxn", true);
    b->canAcceptConnections = Json::GetBool(record, "acceptcxn", true);
    b->canDelete = Json::GetBool(record, "del", true);
    b->scriptHash = Json::GetInt(record, "script", 0);
    ChoiceList options = ChoicesFromJson(record);
    b->ResetChannels(&options);
    if (CellScriptRunner* runner = GetCellScriptRunner()) runner->ApplyToBiobit(*b, b->scriptHash);
    Ganglion* ganglion = brain.Ganglia()[static_cast<size_t>(gang)].get();
    b->PlaceOnTile(ganglion->GetTileAt(Json::GetInt(record, "x", 0), Json::GetInt(record, "y", 0), Json::GetInt(record, "z", 0)),
                   true);
    auto gfx = record.find("gfx");
    if (gfx != record.end() && gfx->is_string()) {
      // The graphic becomes a path under the cell graphics: only a plain
      // drawing name may.
      const std::string name = gfx->get<std::string>();
      if (IsSafeGraphicName(name)) {
        b->graphic = name;
        b->customGraphic = true;
      } else {
        std::string shown;
        for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
        Log("ERROR: dropped the graphic '" + shown + "' of biobit " + std::to_string(b->id) +
            ": not a plain .svg file name");
      }
    }
    loaded.emplace_back(b, &record);
    byId[b->id] = b;
    owned.push_back(std::move(biobit));
  }

  std::vector<Biobit*> all;
  for (auto& entry : loaded) all.push_back(entry.first);
  for (auto& [b, record] : loaded) {
    if (const ordered_json* cxns = Json::GetArray(*record, "cxns")) {
      for (const auto& id : *cxns) {
        if (!id.is_number()) continue;
        auto it = byId.find(ToIntChecked(id.get<double>()));
        if (it != byId.end() && it->second != b) Biobit::Connect(b, it->second);
      }
    }
    if (const ordered_json* syns = Json::GetArray(*record, "syns")) {
      for (const auto& entry : *syns) {
        std::unique_ptr<Synapse> synapse = Synapse::FromJson(entry, all);
        if (!synapse) continue;
        if (synapse->pre != b) {
          // A synapse always lives with its pre biobit; one filed elsewhere
          // would outlive that biobit.
          Log("ERROR: dropped a synapse filed under biobit " + std::to_string(b->id) + " but starting at " +
              std::to_string(synapse->pre->id));
          synapse->RemoveChannels();
          continue;
        }
        b->synapses.push_back(std::move(synapse));
      }
      b->MarkChanged();
    }
    if (const ordered_json* members = Json::GetArray(*record, "bundle")) {
      Bundle* bundle = b->MakeBundle();
      for (const auto& id : *members) {
        if (!id.is_number()) continue;
        auto it = byId.find(ToIntChecked(id.get<double>()));
        if (it != byId.end()) bundle->AddBiobit(it->second);
      }
    }
  }

  std::vector<Biobit*> result;
  for (auto& [b, record] : loaded) result.push_back(b);
  for (Biobit* b : result) {
    if (!b->IsSoma()) continue;
    b->SetDepth(0);
    for (Biobit* part : b->CollectNeurite(nullptr, true)) part->name = b->name;
    if (b->cell) b->cell->SetupSolver();
  }
  brain.ReplaceBiobits(std::move(owned));
  return result;
}
