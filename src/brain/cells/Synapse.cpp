/*
 * Ties two biobits together through a channel on each, and saves and loads that link. A new or
 * changed type goes through ApplyType, where the installed runner's script makes the channels
 * before they are added to the biobits. Loading takes another path: FromJson rebuilds the channels
 * from their stored hashes and does not run the type script. Transmit then carries released
 * transmitters and the opening from the pre channel to the post channel.
 */
#include "brain/cells/Synapse.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/AppState.h"
#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/channels/IonChannel.h"
#include "brain/SlotPool.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"

using nlohmann::ordered_json;

namespace {

// Kept in the app state instead of a global, so the runner found is the one installed in the
// current appState.
struct InstalledSynapseRunner {
  static constexpr SharedSlot kSlot = SharedSlot::kSynapseRunner;
  SynapseScriptRunner* runner = nullptr;
};

bool Holds(const std::vector<std::shared_ptr<IonChannel>>& list, const std::shared_ptr<IonChannel>& channel) {
  return std::find(list.begin(), list.end(), channel) != list.end();
}

// The first channel hash of a "prechns" or "postchns" array; only one
// channel per side is ever used.
bool FirstHash(const ordered_json& record, const char* key, int* hash) {
  const ordered_json* list = Json::GetArray(record, key);
  // On false *hash keeps its old value, so callers may read it only after true.
  if (!list || list->empty() || !(*list)[0].is_number()) return false;
  *hash = Json::AsInt((*list)[0], 0);
  return true;
}

}  // namespace

SynapseScriptRunner* GetSynapseScriptRunner() { return appState->Owned<InstalledSynapseRunner>().runner; }
void SetSynapseScriptRunner(SynapseScriptRunner* runner) { appState->Owned<InstalledSynapseRunner>().runner = runner; }

std::string StripScriptExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  // A dot in a folder name is no extension: "a.b/c" stays whole, while "a/b.mc" gives "a/b".
  if (path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}

// The size can be ignored because the class is final, so a request is for exactly one Synapse. Its
// 64-byte alignment makes new expressions, make_unique included, choose this form.
void* Synapse::operator new(std::size_t, std::align_val_t) { return PoolOf<Synapse>().Allocate(); }

void Synapse::operator delete(void* synapse, std::align_val_t) { PoolOf<Synapse>().Free(synapse); }

Synapse& Synapse::Init(Biobit* preBiobit, Biobit* postBiobit, const std::string& typeName) {
  pre = preBiobit;
  post = postBiobit;
  ApplyType(typeName, nullptr);
  return *this;
}

void Synapse::ApplyType(const std::string& typeName, const ChoiceList* newOptions) {
  type = StripScriptExtension(typeName);
  // Set before the script runs, so an AddOption from the script with the same label leaves the
  // given choice in place.
  options = CopyChoices(newOptions);
  if (SynapseScriptRunner* runner = GetSynapseScriptRunner()) runner->RunScript(*this, typeName);
  // A type script that made no channel on a side leaves that side without one.
  if (pre && preChannel) pre->AddChannel(preChannel);
  if (post && postChannel) post->AddChannel(postChannel);
}

void Synapse::ChangeType(const std::string& typeName, const ChoiceList* newOptions) {
  Biobit* end = pre ? pre : post;
  if (Brain* brain = end ? end->GetBrain() : nullptr) brain->NoteChange();
  // Must come before ApplyType: the script replaces preChannel and postChannel, after which the
  // old channels could no longer be found on their biobits.
  RemoveChannels();
  ApplyType(typeName, newOptions);
  for (Biobit* b : {pre, post}) {
    if (b) b->RestartGrowth();
  }
  if (pre) pre->MarkChanged();
}

// Compares by pointer, so calling it again adds no second entry.
void Synapse::EnsureChannels() {
  if (pre && preChannel && !Holds(pre->Channels(), preChannel)) pre->AddChannel(preChannel);
  if (post && postChannel && !Holds(post->Channels(), postChannel)) post->AddChannel(postChannel);
}

// The synapse keeps its own pointers, so EnsureChannels can put the very same channels back later.
void Synapse::RemoveChannels() {
  if (pre && preChannel) pre->RemoveChannel(preChannel);
  if (post && postChannel) post->RemoveChannel(postChannel);
}

void Synapse::AddOption(std::shared_ptr<Choice> choice) {
  if (!choice) return;
  for (const auto& c : options) {
    if (c && c->label == choice->label) return;
  }
  options.push_back(std::move(choice));
}

void Synapse::Transmit() {
  IonChannel* from = preChannel.get();
  IonChannel* to = postChannel.get();
  // Without both channels and a post biobit the whole transmission is skipped, and the scales keep
  // their last values.
  if (!from || !to || !post) return;
  to->SetReceived(from->Released());
  from->SetScale(strength);
  // The pre channel is scaled by strength alone, the post channel also by how far the pre one is
  // open: level 0.5, strength 2 and factor 1 give a scale of 1.
  to->SetScale(from->OpenLevel() * strength * post->ModulationFactor());
  // The post channel's level here is the one its last update left; the scale just set does not
  // enter this sum.
  if (to->Modulates()) post->AddModulation(to->OpenLevel() * to->ModulationGain() * strength);
}

ordered_json Synapse::ToJson() const {
  ordered_json record = ordered_json::object();
  record["n"] = name;
  record["str"] = SnapToDecimals(4, strength);
  record["pre"] = pre ? pre->Id() : 0;
  record["post"] = post ? post->Id() : 0;
  record["prechns"] = ordered_json::array({preChannel ? preChannel->ScriptHash() : 0});
  record["postchns"] = ordered_json::array({postChannel ? postChannel->ScriptHash() : 0});
  ChoicesToJson(record, options);
  return record;
}

std::unique_ptr<Synapse> Synapse::FromJson(const ordered_json& record, const std::vector<Biobit*>& biobits,
                                           size_t* droppedOptions) {
  std::map<int, Biobit*> byId;
  for (Biobit* b : biobits) byId[b->Id()] = b;  // the last of an id counts
  return FromJson(record, byId, droppedOptions);
}

std::unique_ptr<Synapse> Synapse::FromJson(const ordered_json& record, const std::map<int, Biobit*>& byId,
                                           size_t* droppedOptions) {
  auto synapse = std::make_unique<Synapse>();
  synapse->name = Json::GetString(record, "n");
  if (SynapseScriptRunner* runner = GetSynapseScriptRunner()) synapse->type = runner->TypeKeyByName(synapse->name);
  // A record without "str" gets strength 0, not the member's default of 1.
  synapse->strength = Json::GetFloat(record, "str", 0.0f);

  int preId = Json::GetInt(record, "pre", 0);
  int postId = Json::GetInt(record, "post", 0);
  if (auto found = byId.find(preId); found != byId.end()) synapse->pre = found->second;
  if (auto found = byId.find(postId); found != byId.end()) synapse->post = found->second;
  // Checked before the channels are made, since the lines below use both pointers without a test.
  if (!synapse->pre || !synapse->post) {
    ErrorIf(true, "ERROR : synapse could not find its pre/post biobits!!!!");
    if (!synapse->pre) ErrorIf(true, "    pre null! ID " + std::to_string(preId));
    if (!synapse->post) ErrorIf(true, "   post null! ID " + std::to_string(postId));
    return nullptr;  // no channels on a missing biobit: the synapse is dropped
  }

  int hash = 0;
  if (FirstHash(record, "prechns", &hash)) {
    synapse->preChannel = IonChannel::CreateByHash(synapse->pre, hash, "");
    synapse->pre->AddChannel(synapse->preChannel);
  }
  if (FirstHash(record, "postchns", &hash)) {
    synapse->postChannel = IonChannel::CreateByHash(synapse->post, hash, "");
    synapse->post->AddChannel(synapse->postChannel);
  }
  synapse->options = ChoicesFromJson(record, droppedOptions);
  return synapse;
}
