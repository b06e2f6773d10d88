/*
 * Keeps one tile of a neuron in step with its surroundings: its place on the hex grid, its links
 * to other tiles, its synapses, its bundle and its electrical state. Structural edits change both
 * sides of a relation and bump shared counters, by which data worked out earlier is known to be
 * stale. Depth, counted outward from the soma, gives the two-way links a direction, and growth,
 * spikes, tree walks and destruction rely on it. A frame update handles growth, synapse upkeep and
 * the spike display, while substeps move the channels, hand conductances to the cell's solver and
 * take voltages back. Destroying only detaches and marks a biobit; the brain frees it later.
 */
#include "brain/Biobit.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <utility>

#include "app/Log.h"
#include "app/TextUtils.h"
#include "brain/BiobitRelay.h"
#include "brain/Brain.h"
#include "brain/channels/ChannelStep.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/cells/CellScriptRunner.h"
#include "brain/Choice.h"
#include "brain/Ganglion.h"
#include "brain/SlotPool.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"

namespace {

// A reader keeps the count it saw and compares it later, so only a difference matters. Relaxed
// order is enough for that, but it publishes no other data between threads.
std::atomic<uint64_t> linkEdits{0};
std::atomic<uint64_t> channelListEdits{0};

bool Contains(const std::vector<Biobit*>& list, const Biobit* b) {
  return std::find(list.begin(), list.end(), b) != list.end();
}

// The value must not be a reference into the list itself, since std::remove moves elements while
// it still compares against it.
template <class T>
void EraseAll(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower takes only values of unsigned char or EOF, and a plain char may be negative for
    // bytes above 127, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Before a change from outside the brain's update; a biobit in no brain yet
// changes none (the brain notes it when the biobit joins).
void NoteBrainChange(const Biobit& b) {
  if (Brain* brain = b.GetBrain()) brain->NoteChange();
}

}  // namespace

uint64_t BiobitLinkEdits() { return linkEdits.load(std::memory_order_relaxed); }

void NoteBiobitLinkEdit() { linkEdits.fetch_add(1, std::memory_order_relaxed); }

uint64_t ChannelListEdits() { return channelListEdits.load(std::memory_order_relaxed); }

void NoteChannelListEdit() { channelListEdits.fetch_add(1, std::memory_order_relaxed); }

Biobit::Biobit() = default;

// The size is ignored because the pool's slots are made for Biobit and the class is final, so no
// larger subclass can arrive here. The aligned form is the one new picks, as the class is aligned
// to 64 bytes.
void* Biobit::operator new(std::size_t, std::align_val_t) { return PoolOf<Biobit>().Allocate(); }

void Biobit::operator delete(void* biobit, std::align_val_t) { PoolOf<Biobit>().Free(biobit); }

// Neighbours, tile and cell are not told here: Destroy or UnlinkLeaving must have dropped those
// pointers before the memory goes back to the pool.
Biobit::~Biobit() {
  // A walk made with its channels is not used again.
  NoteChannelListEdit();
  if (bundle_) bundle_->Forget(this);
  // Its options go, and the pool may hand its address to another biobit.
  NoteOptionEdit();
}

Biobit& Biobit::Setup() {
  CreateGrowthTimer();
  ResetEditFlags();
  return *this;
}

void Biobit::CreateGrowthTimer() {
  growTimer_ = std::make_unique<Timer>(CreateNamedTimer(200, "grow"));
  // The timer has to stay done once it has run out, because deeper tiles wait for that flag before
  // they grow.
  growTimer_->repeat = false;
}

void Biobit::ResetEditFlags() {
  permissions.canMove = true;
  permissions.canConnect = true;
  permissions.canAcceptConnections = true;
  permissions.canDelete = true;
  customGraphic_ = false;
  look.graphic.clear();
  look.text.clear();
}

// An unknown type is stored all the same but leaves the timer alone. The depth matters as well as
// the type for startsSpikes_, so that flag is worked out again on each change.
void Biobit::SetNeuriteType(int type) {
  NoteBrainChange(*this);
  neuriteType_ = type;
  NoteTypeAndDepth();
  if (!IsNeuriteType(type) || !growTimer_) return;
  growTimer_->duration = type == kSoma ? 200 : 80;
  growTimer_->Reset();
}

void Biobit::MarkChanged() {
  NoteBrainChange(*this);
  // Two rather than one, because each frame update takes one off after its synapse upkeep. If a
  // synapse's post is updated before its pre, the post's counter has already dropped to 1 when the
  // pre looks, and the change is still seen; starting from 1 it would be missed.
  changeCounter_ = 2;
}

void Biobit::SetCell(Cell* newCell) {
  if (newCell == cell_) return;
  NoteChannelListEdit();
  if (cell_) cell_->RemoveBiobit(this);
  cell_ = newCell;
  if (cell_) cell_->biobits.push_back(this);
}

// The parent must not be null: Connect would ignore it, but its depth is read right after. The
// parent's own depth has to be right already, as nothing here walks back to the soma.
void Biobit::GrowFrom(Biobit* parent) {
  Connect(parent, this);
  depth_ = parent->depth_ + 1;
  NoteTypeAndDepth();
  NoteBiobitLinkEdit();
}

void Biobit::SetGrowthLeft(float share) {
  if (!growTimer_) return;
  // The cast cuts off the fraction: a 200 ms timer with share 0.25 has 50 ms left, while a share
  // of 0.004 gives 0.8, so 0, and counts as done.
  growTimer_->remaining = static_cast<int32_t>(static_cast<float>(growTimer_->duration) * share);
  growTimer_->done = growTimer_->remaining < 1;
}

void Biobit::TakeNewId(Brain& brain) { id_ = brain.NewBiobitId(); }

void Biobit::RestoreOptionsAndChannels(std::vector<std::shared_ptr<Choice>> oldOptions,
                                       std::vector<std::shared_ptr<IonChannel>> oldChannels) {
  options_ = std::move(oldOptions);
  NoteOptionEdit();
  NoteChannelListEdit();
  channels_ = std::move(oldChannels);
}

void Biobit::RemoveChannel(const std::shared_ptr<IonChannel>& channel) {
  NoteChannelListEdit();
  EraseAll(channels_, channel);
}

Ganglion* Biobit::GetGanglion() const { return tile_ ? tile_->ganglion : nullptr; }

bool Biobit::IsGhost() const { return cell_ && cell_->ghost; }

Brain* Biobit::GetBrain() const {
  if (cell_ && cell_->brain) return cell_->brain;
  Ganglion* g = GetGanglion();
  return g ? g->brain : nullptr;
}

void Biobit::RestoreBundle(const std::shared_ptr<Bundle>& bundle) {
  if (bundle == bundle_) return;
  if (bundle_) bundle_->Forget(this);
  bundle_ = bundle;
}

int Biobit::IndexInBundle() const { return bundle_ ? bundle_->IndexOf(this) : -1; }

bool Biobit::IsBundleBase() const { return bundle_ && bundle_->GetBase() == this; }

// Members and offsets are parallel lists. The base takes index 0 with a zero offset, which is why
// loops over the followers start at 1.
Bundle* Biobit::MakeBundle() {
  // A former bundle lets go of it, so that it never lists a freed biobit.
  if (bundle_) bundle_->Forget(this);
  bundle_ = std::make_shared<Bundle>();
  bundle_->members.push_back(this);
  bundle_->offsets.push_back({0.0f, 0.0f, 0.0f});
  permissions.canMove = true;
  return bundle_.get();
}

// The old tile is left before the new one is taken, so no two tiles list the biobit. Force skips
// the fit test for this biobit only; bundle members are placed without it, and one that does not
// fit is logged and placed anyway. Members are not bases themselves, so the recursion ends after
// one level.
void Biobit::PlaceOnTile(HexTile* target, bool force) {
  if (!target) return;
  Ganglion* ganglion = target->ganglion;
  if (force || (ganglion && ganglion->CanPlaceBiobit(target, this, true))) {
    RemoveFromTile();
    tile_ = target;
    onTile_ = true;
    tile_->AddBiobit(this);
    if (IsBundleBase() && ganglion) {
      // Copies: a member's placement never changes the bundle, but stay safe.
      std::vector<Biobit*> members = bundle_->members;
      std::vector<Vector3> offsets = bundle_->offsets;
      for (size_t i = 1; i < members.size() && i < offsets.size(); ++i) {
        // A member whose tile does not exist stays where it was. With the base going to (2, 0,
        // -2), an offset of (1, 0, -1) looks up (3, 0, -3).
        if (HexTile* t = ganglion->GetTile(target->coordinate + offsets[i])) members[i]->PlaceOnTile(t, false);
      }
    }
    return;
  }
  LogFault(" ERROR: tried to place biobit at " + target->coordinate.ToString() + " but it couldn't fit! xxxx");
  LogFault("   (we're placing it there anyway) ");
  LogFault("        biobit : " + NeuriteTypeName(neuriteType_) + " name: '" + name + "'");
  RemoveFromTile();
  tile_ = target;
  onTile_ = true;
  tile_->AddBiobit(this);
}

// The biobit must be on a tile again before its next frame update, which destroys any biobit whose
// onTile_ is false.
void Biobit::RemoveFromTile() {
  if (tile_) tile_->RemoveBiobit(this);
  tile_ = nullptr;
  onTile_ = false;
}

// Depths are left as they are, so a caller that links tiles has to set them through GrowFrom or
// SetDepth before the tree walks can be relied on.
void Biobit::Connect(Biobit* a, Biobit* b) {
  if (!a || !b) return;
  if (!a->neighbours_.Contains(b)) a->neighbours_.push_back(b);
  if (!b->neighbours_.Contains(a)) b->neighbours_.push_back(a);
}

void Biobit::Disconnect(Biobit* a, Biobit* b) {
  if (!a || !b) return;
  a->neighbours_.Remove(b);
  b->neighbours_.Remove(a);
}

// Only this biobit's own lists change. When the mirror source goes, mirrored_ stays set, so the
// substep still treats the tile as a mirror and reads its voltage from the solver node.
void Biobit::UnlinkLeaving(const std::unordered_set<const Biobit*>& leaving) {
  neighbours_.RemoveIf([&](const Biobit* x) { return leaving.count(x) > 0; });
  if (leaving.count(mirrorSource_)) mirrorSource_ = nullptr;
}

// The visited list stops the walk from turning back along the two-way links. It goes depth first,
// so in a ring a tile gets the length of the path that reached it first, not the shortest. A
// caller passing its own list with a depth above 0 must already have put this biobit in it; at
// depth 0 a passed list is ignored.
void Biobit::SetDepth(int newDepth, std::vector<Biobit*>* visited) {
  std::vector<Biobit*> fresh;
  if (newDepth == 0) {
    if (!IsSoma()) return;
    fresh.push_back(this);
    visited = &fresh;
  } else if (!visited) {
    fresh.push_back(this);
    visited = &fresh;
  }
  depth_ = newDepth;
  NoteTypeAndDepth();
  NoteBiobitLinkEdit();
  for (Biobit* n : neighbours_) {
    if (Contains(*visited, n)) continue;
    visited->push_back(n);
    n->SetDepth(newDepth + 1, visited);
  }
}

Biobit* Biobit::GetParent() {
  if (IsSoma()) return this;
  for (Biobit* n : neighbours_) {
    if (n->depth_ < depth_) return n;
  }
  return this;
}

// Climbs from tile to parent while the parent is a plain piece of the same stretch. With soma 0
// and tiles 1, 2, 3 in a row, starting at 3 gives tile 1, because the soma is never stepped onto.
// Called on the soma it returns the soma.
Biobit* Biobit::GetBranchStart() {
  Biobit* b = this;
  while (true) {
    Biobit* p = b->GetParent();
    // A tile without a shallower neighbour is its own parent: the walk ends there.
    if (p == b) break;
    // The tile the walk came from is counted too, so 1 means no fork and 2 or more means another
    // branch leaves the parent.
    int deeper = 0;
    for (Biobit* n : p->neighbours_) {
      if (n->depth_ >= p->depth_) ++deeper;
    }
    if (deeper > 1) break;
    if (!p->synapses_.empty()) break;
    if (p->GetGanglion() == b->GetGanglion() && !p->IsSoma()) {
      b = p;
      continue;
    }
    break;
  }
  return b;
}

// On a neurite tile one link leads back towards the soma. One link in all is therefore an end, two
// are a plain stretch to follow, and three or more are a fork.
bool Biobit::HasForkDownstream() const {
  const Biobit* b = this;
  while (true) {
    size_t n = b->neighbours_.size();
    if (n <= 1) return false;
    if (n > 2) return true;
    const Biobit* next = nullptr;
    for (const Biobit* nb : b->neighbours_) {
      if (nb->depth_ > b->depth_) {
        next = nb;
        break;
      }
    }
    if (!next) return true;
    b = next;
  }
}

// The walk only goes to deeper tiles, with its own stack instead of recursion. The visited list
// keeps a tile reachable by two ways from being counted twice.
int Biobit::CountSynapsesDownstream(int start) const {
  int count = start;
  std::vector<const Biobit*> visited{this};
  std::vector<const Biobit*> pending{this};
  while (!pending.empty()) {
    const Biobit* b = pending.back();
    pending.pop_back();
    count += static_cast<int>(b->synapses_.size());
    for (const Biobit* n : b->neighbours_) {
      if (n->depth_ > b->depth_ && std::find(visited.begin(), visited.end(), n) == visited.end()) {
        visited.push_back(n);
        pending.push_back(n);
      }
    }
  }
  return count;
}

// With includeSelf false a soma yields nothing, and the recursion passes false, so a walk begun on
// a neurite tile covers its whole neurite in both directions but stops at the soma. Begun on a
// soma with includeSelf true, it gathers all its neurites. The starting tile comes first in the
// result.
std::vector<Biobit*> Biobit::CollectNeurite(std::vector<Biobit*>* visited, bool includeSelf) {
  std::vector<Biobit*> fresh;
  if (!visited) visited = &fresh;
  if (!includeSelf && IsSoma()) return {};
  visited->push_back(this);
  std::vector<Biobit*> result{this};
  for (Biobit* n : neighbours_) {
    if (Contains(*visited, n)) continue;
    std::vector<Biobit*> part = n->CollectNeurite(visited, false);
    result.insert(result.end(), part.begin(), part.end());
  }
  return result;
}

bool Biobit::MatchesSomaName(const std::string& wanted) const {
  if (!IsSoma() || bundle_ || !permissions.canDelete) return false;
  return wanted.empty() || EqualIgnoringCase(wanted, name);
}

// The mark is set first so that a second call, through a link or a bundle, returns at once.
// Shallower and equally deep neighbours survive and only lose the link, while deeper ones go too,
// so removing a tile takes everything beyond it.
void Biobit::Destroy() {
  if (deleted_) return;
  NoteBrainChange(*this);
  deleted_ = true;
  // A copy, because each destroyed deeper neighbour removes itself from neighbours_ during the
  // loop.
  std::vector<Biobit*> linked = neighbours_.ToVector();
  for (Biobit* n : linked) {
    if (n->depth_ <= depth_) {
      n->neighbours_.Remove(this);
    } else {
      n->Destroy();
    }
  }
  neighbours_.clear();
  RemoveAllSynapses();
  if (IsBundleBase()) {
    std::vector<Biobit*> members = bundle_->members;
    for (Biobit* m : members) {
      if (m != this) m->Destroy();
    }
  }
  if (cell_) cell_->RemoveBiobit(this);
  RemoveFromTile();
}

void Biobit::Delete() {
  NoteBrainChange(*this);
  if (cell_) cell_->needsSetup = true;
  Destroy();
}

void Biobit::CutAllConnections() {
  RemoveAllSynapses();
  if (Brain* brain = GetBrain()) {
    // Only the pre side owns a synapse, so incoming ones can be found only by asking the brain's
    // biobits.
    for (const auto& other : brain->Biobits()) {
      if (other->HasSynapseTo(this)) other->RemoveSynapsesTo(this);
    }
  }
  std::vector<Biobit*> linked = neighbours_.ToVector();
  // On a soma the neighbours are deeper and the soma stays. A shallower neighbour would destroy
  // this tile in turn, as one of its deeper ones.
  for (Biobit* n : linked) n->Destroy();
}

void Biobit::ReplaceGhostWith(Biobit* other) {
  if (!other || other == this) return;
  if (IsBundleBase() && other->bundle_ && bundle_->members.size() == other->bundle_->members.size()) {
    std::vector<Biobit*> mine = bundle_->members;
    std::vector<Biobit*> theirs = other->bundle_->members;
    // Members come before the base because destroying the other base at the end destroys its
    // remaining members as well. The base itself makes the size at least 1, so the unsigned index
    // does not wrap.
    for (size_t i = mine.size() - 1; i >= 1; --i) mine[i]->ReplaceGhostWith(theirs[i]);
  }
  ResetEditFlags();
  std::vector<std::shared_ptr<Choice>> otherOptions = other->options_;
  ApplyScriptByHash(other->scriptHash_, &otherOptions);
  if (other->relay_) other->relay_->SetCell(this);
  // Copied after the script has run, since the edit flag reset clears the graphic and text and the
  // script may set its own.
  customGraphic_ = other->customGraphic_;
  look.graphic = other->look.graphic;
  look.text = other->look.text;
  if (cell_) cell_->ghost = false;
  other->Destroy();
}

void Biobit::Update() {
  if (UpdateFrame(false)) Log("ERROR: biobit ended up without a tile somehow, removing itself");
}

// No deeper link leaves null and false, one gives the link and false, several give null and true.
// The result goes stale when a link or any depth around it changes.
void Biobit::NoteDeeperLinks() {
  Biobit* only = nullptr;
  int deeper = 0;
  for (Biobit* n : neighbours_) {
    if (n->depth_ > depth_) {
      only = n;
      ++deeper;
    }
  }
  // A link listed twice counts twice: the walk sets such a neighbour twice.
  deeperLink_ = deeper == 1 ? only : nullptr;
  manyDeeper_ = deeper > 1;
}

bool Biobit::UpdateFrame(bool deeperKnown, bool synapsesAtRest) {
  // A grown biobit's timer stays run out until something touches it. The
  // mark is read here, on the first line; the timer's owner, which holds
  // a reference to it, lies on a line the update needs no other reason
  // to load.
  if (!growthSeenDone_) {
    // The const access matters: the non-const get() would clear the seen-done mark.
    const Timer* timer = std::as_const(growTimer_).get();
    if (timer && !timer->done) {
      bool parentsGrown = true;
      for (const Biobit* n : neighbours_) {
        // Growth runs outward: a tile's timer stands still until its shallower neighbours have
        // finished theirs.
        if (n->depth_ < depth_ && n->growTimer_ && !n->growTimer_->done) parentsGrown = false;
      }
      // By the time keeper's frame time.
      if (parentsGrown) growTimer_->Update();
    }
    growTimer_.NoteIfDone();
  }
  // At rest the walk would only load every synapse and its far end's line.
  if (hasSynapses_ && !synapsesAtRest) MaintainSynapses();
  // Checks the caller's promise in builds with asserts, since the upkeep was skipped on its word.
  assert(!synapsesAtRest || SynapsesAtRest());
  if (stimulation > 0) {
    --stimulation;
  } else if (stimulation < 0) {
    ++stimulation;
  }
  const bool tileless = !onTile_;
  if (tileless) Destroy();
  if (spikeCounter > 0) {
    --spikeCounter;
    if (deeperKnown && !manyDeeper_) {
      // The links lie on a line most tiles' update needs for nothing else.
      if (Biobit* n = deeperLink_) n->spikeCounter = n->spikeCounter != 0 ? 2 : -1;
    } else {
      for (Biobit* n : neighbours_) {
        if (n->depth_ > depth_) n->spikeCounter = n->spikeCounter != 0 ? 2 : -1;
      }
    }
  }
  voltageHistory_.clear();
  // Each frame halves the distance to the present voltage: from 0 with -70 mV held, it reads -35,
  // then -52.5.
  smoothedVoltage = (voltage + smoothedVoltage) * 0.5f;
  if (changeCounter_ > 0) --changeCounter_;
  return tileless;
}

// Unlike AddSynapse it neither looks for a duplicate nor calls Init. hasSynapses_ has to be set
// along with the list, because the frame update and the substep test the flag and not the list.
void Biobit::TakeSynapse(std::unique_ptr<Synapse> synapse) {
  NoteChannelListEdit();
  synapses_.push_back(std::move(synapse));
  hasSynapses_ = true;
}

bool Biobit::HasSynapseTo(const Biobit* post) const {
  for (const auto& s : synapses_) {
    if (s->post == post) return true;
  }
  return false;
}

void Biobit::AddSynapse(Biobit* post, const std::string& typeName) {
  if (!post || HasSynapseTo(post)) return;
  NoteBrainChange(*this);
  auto synapse = std::make_unique<Synapse>();
  synapse->Init(this, post, typeName);
  NoteChannelListEdit();
  synapses_.push_back(std::move(synapse));
  hasSynapses_ = true;
}

void Biobit::RemoveSynapse(Synapse* synapse) {
  if (!synapse) return;
  NoteBrainChange(*this);
  // The channels come off both ends before the erase, which frees the synapse that holds the
  // pointers to them.
  if (synapse->pre && synapse->preChannel) synapse->pre->RemoveChannel(synapse->preChannel);
  if (synapse->post && synapse->postChannel) synapse->post->RemoveChannel(synapse->postChannel);
  NoteChannelListEdit();
  synapses_.erase(std::remove_if(synapses_.begin(), synapses_.end(),
                                 [synapse](const std::unique_ptr<Synapse>& s) { return s.get() == synapse; }),
                  synapses_.end());
  hasSynapses_ = !synapses_.empty();
}

void Biobit::RemoveAllSynapses() {
  // Gathers the pointers first, as RemoveSynapse erases from synapses_ and would invalidate a loop
  // over it.
  std::vector<Synapse*> all;
  for (const auto& s : synapses_) all.push_back(s.get());
  for (Synapse* s : all) RemoveSynapse(s);
}

void Biobit::RemoveSynapsesTo(const Biobit* post) {
  std::vector<Synapse*> matching;
  for (const auto& s : synapses_) {
    if (s->post == post) matching.push_back(s.get());
  }
  for (Synapse* s : matching) RemoveSynapse(s);
}

void Biobit::SetSynapseStrength(float strength) {
  NoteBrainChange(*this);
  bool changed = false;
  for (const auto& s : synapses_) {
    if (s->strength != strength) {
      s->strength = strength;
      changed = true;
    }
  }
  if (changed) MarkChanged();
}

bool Biobit::PostGone(const Synapse& s) { return s.post && s.post->deleted_; }

bool Biobit::EndChanged(const Synapse& s) {
  return (s.pre && s.pre->changeCounter_ > 0) || (s.post && s.post->changeCounter_ > 0);
}

void Biobit::MaintainSynapses() {
  // Synapses to drop wait until the loop ends, for RemoveSynapse changes the list being walked.
  std::vector<Synapse*> dropped;  // rare: allocates only when a post biobit went
  for (const auto& s : synapses_) {
    if (PostGone(*s)) dropped.push_back(s.get());
    if (EndChanged(*s)) s->EnsureChannels();
  }
  for (Synapse* s : dropped) RemoveSynapse(s);
}

bool Biobit::SynapsesAtRest() const {
  return std::none_of(synapses_.begin(), synapses_.end(), [](const auto& s) { return PostGone(*s) || EndChanged(*s); });
}

void Biobit::ResetChannels(const std::vector<std::shared_ptr<Choice>>* newOptions) {
  NoteBrainChange(*this);
  membrane.capacitance = 0.5f;
  membrane.resistance = 5.0f;
  NoteChannelListEdit();
  // This also drops the end channels that synapses had put here. MarkChanged below makes the
  // synapse upkeep put them back, on this biobit's synapses and on those that end on it.
  channels_.clear();
  voltage = membrane.startingVoltage;
  options_ = CopyChoices(newOptions);
  NoteOptionEdit();
  if (growTimer_) growTimer_->Reset();
  MarkChanged();
  if (cell_) cell_->needsSetup = true;
}

void Biobit::ApplyScriptByName(const std::string& scriptName, const std::vector<std::shared_ptr<Choice>>* newOptions) {
  ResetChannels(newOptions);
  // Without a runner the biobit is left as the reset made it, with no channels from any script.
  if (CellScriptRunner* runner = GetCellScriptRunner()) runner->ApplyByName(*this, scriptName);
}

void Biobit::ApplyScriptByHash(int hash, const std::vector<std::shared_ptr<Choice>>* newOptions) {
  ResetChannels(newOptions);
  if (CellScriptRunner* runner = GetCellScriptRunner()) runner->ApplyToBiobit(*this, hash);
}

void Biobit::ApplyScript(const CellScript& script, const std::vector<std::shared_ptr<Choice>>* newOptions) {
  ResetChannels(newOptions);
  script.ApplyToBiobit(*this);
}

void Biobit::ApplyNeuriteTypeToBranch(int type) {
  if (type == kSoma || IsSoma()) return;
  std::string scriptName = NeuriteScriptName(type, cell_ && cell_->simulateAxons);
  // Covers the tiles towards the soma as well as those beyond this one. A tile without a cell
  // takes the script name for cells that do not simulate axons.
  for (Biobit* t : CollectNeurite(nullptr, true)) {
    ChoiceList own = t->options_;  // ResetChannels clones from this list
    t->ResetChannels(&own);
    if (CellScriptRunner* runner = GetCellScriptRunner()) runner->ApplyByName(*t, scriptName);
  }
}

void Biobit::AddOption(const std::shared_ptr<Choice>& choice) {
  // Compares pointers, not contents, so two separate choices that look alike are both kept.
  if (!choice || std::find(options_.begin(), options_.end(), choice) != options_.end()) return;
  options_.push_back(choice);
  NoteOptionEdit();
}

std::string Biobit::GetTypeLabel() const { return Capitalize(name + " " + NeuriteTypeName(neuriteType_), true); }

// Ion 0 is raised by positive stimulation and light type 1, ion 1 by negative stimulation and
// light type 2. An enabled channel with raw conductance 0.2, scale 1 and open level 0.5 gives 0.1;
// with positive stimulation ion 0 comes to 0.350001. Other ion numbers return just the small
// constant.
float Biobit::GetIonConductance(int ion) const {
  float sum = 0.0f;
  if (ion == 0 || ion == 1) {
    for (const auto& channel : channels_) {
      if (channel->IsEnabled()) sum += channel->RawConductance(ion) * channel->Scale() * channel->OpenLevel();
    }
  }
  if (ion == 0 && stimulation > 0) sum += 0.25f;
  if (ion == 1 && stimulation < 0) sum += 0.25f;
  Brain* brain = GetBrain();
  if (brain && optoType_ == brain->optogeneticsLight) {
    if ((optoType_ == 1 && ion == 0) || (optoType_ == 2 && ion == 1)) sum += 0.25f;
  }
  return sum + 0.000001f;
}

namespace {

// Updates a biobit's channels and sums both ions' conductances in the same
// pass, each in the same order as GetIonConductance. A channel's update
// changes no other channel's conductance, scale, open level or switch, so
// each is read as the separate passes read it.
template <class It>
inline __attribute__((always_inline)) void UpdateChannelsAndSum(const Biobit& b, It first, It last, int step,
                                                                float out[2]) {
  // The terms and their order must stay the same as in GetIonConductance; float sums depend on
  // order, so a change in one belongs in the other too.
  float sums[2] = {0.0f, 0.0f};
  IonChannel::UpdateAndSum(first, last, step, sums);
  float sum0 = sums[0];
  float sum1 = sums[1];
  if (b.stimulation > 0) sum0 += 0.25f;
  if (b.stimulation < 0) sum1 += 0.25f;
  // Only opto types 1 and 2 answer a light, so most biobits need no brain.
  if (b.AnswersLight()) {
    Brain* brain = b.GetCell() && b.GetCell()->brain ? b.GetCell()->brain : b.GetBrain();
    const int type = b.OptoType();
    if (brain && type == brain->optogeneticsLight) {
      if (type == 1) sum0 += 0.25f;
      if (type == 2) sum1 += 0.25f;
    }
  }
  out[0] = sum0 + 0.000001f;
  out[1] = sum1 + 0.000001f;
}

}  // namespace

template <class It, class SynapseIt>
inline __attribute__((always_inline)) void Biobit::SimulateOne(int step, It first, It last, SynapseIt synapse,
                                                               SynapseIt synapsesEnd) {
  // Null for a biobit without a cell or whose node the solver does not have; its channels or
  // synapse pairs still advance, but nothing is exchanged with the solver.
  MathSolver* solver = cell_ && cell_->solver.HasNode(solverNode_) ? &cell_->solver : nullptr;
  if (IsMirrored()) {
    for (; synapse != synapsesEnd; ++synapse) {
      IonChannel::UpdatePair((*synapse)->preChannel.get(), (*synapse)->postChannel.get(), step);
    }
  } else {
    if (!solver) {
      for (It c = first; c != last; ++c) (*c)->Update(step);
    } else {
      float g[2];
      UpdateChannelsAndSum(*this, first, last, step, g);
      const size_t node = static_cast<size_t>(solverNode_);
      const MathSolver::Layout arrays = solver->Arrays();
      // The solver has already stepped in this substep, so the values written here count in its
      // next step. A mirror writes nothing, because it shares its source's node and would
      // overwrite the source's values.
      arrays.E[node] = {cell_->reversal[0], cell_->reversal[1]};
      arrays.g[node] = {g[0], g[1]};
    }
  }
  // Tests the voltage kept from before, as the solver's new one is read only below. The comparison
  // is strict, so exactly -10 mV starts no spike.
  if (startsSpikes_ && voltage > -10.0f) spikeCounter = 7;
  // A tile the set-up gave no node keeps its voltage.
  if (solver) voltage = solver->Arrays().V[static_cast<size_t>(solverNode_)];
  // The history grows to twice its length plus 10, so most substeps allocate nothing.
  voltageHistory_.push_back(voltage);
  TakeCollectedModulation();
}

void Biobit::Simulate(float dt) { SimulateStep(ChannelStepFor(dt)); }

template <class It>
inline __attribute__((always_inline)) void Biobit::SimulateOne(int step, It first, It last) {
  // The synapse list lies beyond the first line: read only when it is not empty.
  const std::unique_ptr<Synapse>* synapses = nullptr;
  // Null plus a count of 0 is a valid empty range, so a biobit without synapses needs no separate
  // path.
  size_t count = 0;
  if (IsMirrored() && hasSynapses_) {
    synapses = synapses_.data();
    count = synapses_.size();
  }
  SimulateOne(step, first, last, synapses, synapses + count);
}

void Biobit::SimulateStep(int step) { SimulateOne(step, channels_.data(), channels_.data() + channels_.size()); }

void Biobit::SimulateEach(const std::vector<Biobit*>& biobits, int step) {
  for (Biobit* b : biobits) b->SimulateOne(step, b->channels_.data(), b->channels_.data() + b->channels_.size());
}

// The walk must have been made for these same biobits in this order, with the same ones mirroring,
// since nothing in it names the biobit an entry belongs to. An outdated walk would be read with
// the wrong counts and pointer kinds.
void Biobit::SimulateEach(const std::vector<Biobit*>& biobits, int step, const ChannelWalkEntry* walk) {
  for (Biobit* b : biobits) {
    const size_t count = walk->count;
    if (b->IsMirrored()) {
      // Its synapses, whose channels it updates, are in the walk.
      Synapse* const* first = &walk[1].synapse;
      b->SimulateOne<IonChannel* const*>(step, nullptr, nullptr, first, first + count);
    } else {
      IonChannel* const* first = &walk[1].channel;
      b->SimulateOne(step, first, first + count, static_cast<Synapse* const*>(nullptr),
                     static_cast<Synapse* const*>(nullptr));
    }
    // Steps over the count and its pointers: with 3 channels they lie at walk[1] to walk[3], and
    // the next biobit's count at walk[4].
    walk += 1 + count;
  }
}
