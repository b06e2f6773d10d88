#include "brain/Brain.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/BiobitLinks.h"
#include "brain/BiobitRecord.h"
#include "brain/BiobitRelay.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/cells/NeuriteTypes.h"
#include "brain/cells/Synapse.h"
#include "platform/Random.h"

namespace {

// How many biobits ahead the frame update asks for their memory.
constexpr size_t kFrameLookAhead = 4;

bool LiesOn(const Biobit* b, const Ganglion* g) { return b->Tile() && b->Tile()->ganglion == g; }

// One draw of a biobit id candidate: 10000 to 99998, in single precision.
int DrawIdCandidate() {
  float r = GameRandom::Next();
  return static_cast<int>(10000.0f + 89999.0f * r);
}

}  // namespace

Brain::Brain() = default;

Brain::~Brain() {
  if (queue_) std::erase(queue_->waiting_, this);
  // Biobits go first: they may still point at tiles and cells.
  biobits_.clear();
}

BrainUpdateQueue::~BrainUpdateQueue() {
  for (Brain* brain : waiting_) brain->queue_ = nullptr;
}

void BrainUpdateQueue::CatchUpAll() {
  while (!waiting_.empty()) waiting_.front()->Update();
}

void Brain::DeferUpdate(BrainUpdateQueue& queue) {
  if (queue_) Update();
  // A biobit marked changed before the start of the update before last has
  // been counted down to rest by the two since.
  if (changesAtUpdate_[1] != changes_) {
    Update();
    return;
  }
  queue_ = &queue;
  queue.waiting_.push_back(this);
}

void Brain::CatchUpAll() const {
  if (queue_) queue_->CatchUpAll();
}

void Brain::NoteChange() {
  CatchUpAll();
  ++changes_;
}

Brain& Brain::Init() {
  NoteChange();
  biobits_.clear();
  cells_.clear();
  ganglia_.clear();
  SetCurrentGanglion(AddGanglion());
  ResetOutsideIons();
  return *this;
}

void Brain::Update() {
  if (queue_) {
    std::erase(queue_->waiting_, this);
    queue_ = nullptr;
  }
  // A biobit marked changed or destroyed before the start of the update
  // before last was counted down, and its synapses dropped, by the two since:
  // until the next change, the synapse upkeep has nothing to do.
  const uint64_t restingChanges = changesAtUpdate_[1];
  changesAtUpdate_[1] = changesAtUpdate_[0];
  changesAtUpdate_[0] = changes_;
  removalList_.clear();
  // Each biobit's deeper neighbours, worked out again after any change of
  // links or depths anywhere, or of this brain (a biobit joined it).
  if (deeperLinksAt_ != BiobitLinkEdits() || deeperLinksChanges_ != changes_) {
    for (const auto& b : biobits_) {
      if (!b->IsDeleted()) b->NoteDeeperLinks();
    }
    deeperLinksAt_ = BiobitLinkEdits();
    deeperLinksChanges_ = changes_;
  }
  // A document's tiles off the grid go at their first update: one line for
  // all of them, not one each.
  size_t tileless = 0;
  // Index-based: a biobit's update never adds to the list, but it may destroy others.
  for (size_t i = 0; i < biobits_.size(); ++i) {
    // Asked for a few biobits ahead, the frame update's loads overlap
    // instead of waiting in turn.
    if (i + kFrameLookAhead < biobits_.size()) biobits_[i + kFrameLookAhead]->PrefetchFrameState();
    Biobit* b = biobits_[i].get();
    if (b->IsDeleted()) {
      removalList_.push_back(b);
    } else {
      // A biobit destroyed in this loop changes links: the rest walk theirs.
      if (b->UpdateFrame(deeperLinksAt_ == BiobitLinkEdits(), changes_ == restingChanges)) ++tileless;
      b->placementBlocked_ = false;
    }
  }
  if (tileless == 1) Log("ERROR: biobit ended up without a tile somehow, removing itself");
  if (tileless > 1)
    Log("ERROR: " + std::to_string(tileless) + " biobits ended up without a tile somehow, removing them");
  if (!removalList_.empty()) FreeBiobits(removalList_);
  removalList_.clear();
  for (const auto& cell : cells_) {
    if (cell->needsSetup) cell->SetupSolver();
  }
}

void Brain::Simulate(float dt) {
  if (paused) return;
  float substep = dt * 60.0f;
  const int channelStep = ChannelStepFor(substep);
  for (int step = 0; step < 3; ++step) {
    if (walkAt_ != ChannelListEdits()) {
      // Made again only after an edit: their capacity stays.
      walk_.clear();
      transmit_.clear();
      for (const auto& cell : cells_) cell->AppendWalk(walk_, transmit_);
      walkAt_ = ChannelListEdits();
    }
    ChannelWalk walk{walk_.data(), walk_.data() + walk_.size()};
    for (size_t i = 0; i < cells_.size(); ++i) {
      cells_[i]->Update(substep, channelStep, i + 1 < cells_.size() ? cells_[i + 1].get() : nullptr,
                        i + 2 < cells_.size() ? cells_[i + 2].get() : nullptr, &walk);
    }
    // The list holds only while every cell took its own part of the walk,
    // and nothing was edited meanwhile.
    if (walk.stale || walk.at != walk.end || walkAt_ != ChannelListEdits()) {
      walkAt_ = UINT64_MAX;
      for (const auto& cell : cells_) cell->TransmitSynapses();
    } else {
      Cell::TransmitListed(transmit_.data(), transmit_.data() + transmit_.size());
    }
  }
}

void Brain::FreeBiobits(const std::vector<Biobit*>& removal) {
  std::unordered_set<const Biobit*> leaving(removal.begin(), removal.end());
  // Links to a leaving biobit are dropped first, so nothing points at freed memory.
  for (const auto& b : biobits_) {
    if (leaving.count(b.get())) continue;
    std::vector<Synapse*> dead;
    for (const auto& s : b->Synapses()) {
      if (leaving.count(s->post)) dead.push_back(s.get());
    }
    for (Synapse* s : dead) b->RemoveSynapse(s);
    b->UnlinkLeaving(leaving);
  }
  NoteChannelListEdit();
  for (const auto& cell : cells_) {
    auto& list = cell->biobits;
    list.erase(std::remove_if(list.begin(), list.end(), [&](Biobit* x) { return leaving.count(x) > 0; }), list.end());
  }
  for (Biobit* b : removal) {
    b->RemoveFromTile();
    // A body part still bound to it must never read it once it is freed.
    if (b->GetRelay()) b->GetRelay()->ForgetCell(b);
  }
  biobits_.erase(std::remove_if(biobits_.begin(), biobits_.end(),
                                [&](const std::unique_ptr<Biobit>& b) { return leaving.count(b.get()) > 0; }),
                 biobits_.end());
}

void Brain::RemoveDeletedBiobits() {
  NoteChange();
  std::vector<Biobit*> removal;
  for (const auto& b : biobits_) {
    if (b->IsDeleted()) removal.push_back(b.get());
  }
  if (!removal.empty()) FreeBiobits(removal);
}

void Brain::ReplaceBiobits(std::vector<std::unique_ptr<Biobit>> biobits) {
  NoteChange();
  std::vector<Biobit*> old;
  for (const auto& b : biobits_) old.push_back(b.get());
  if (!old.empty()) FreeBiobits(old);
  biobits_ = std::move(biobits);
}

std::unique_ptr<Biobit> Brain::ReleaseBiobit(const Biobit* biobit) {
  NoteChange();
  for (auto it = biobits_.begin(); it != biobits_.end(); ++it) {
    if (it->get() == biobit) {
      std::unique_ptr<Biobit> owned = std::move(*it);
      biobits_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

std::unique_ptr<Cell> Brain::ReleaseCell(const Cell* cell) {
  NoteChange();
  for (auto it = cells_.begin(); it != cells_.end(); ++it) {
    if (it->get() == cell) {
      std::unique_ptr<Cell> owned = std::move(*it);
      cells_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

Biobit* Brain::AddBiobit(std::unique_ptr<Biobit> biobit) {
  if (!biobit) return nullptr;
  NoteChange();
  if (biobits_.size() >= static_cast<size_t>(kShortNameCount)) {
    Log("ERROR: the brain already holds " + std::to_string(kShortNameCount) + " biobits; no more can be added");
    biobit->Destroy();
    return nullptr;
  }
  if (biobit->GetCell()) biobit->GetCell()->needsSetup = true;
  biobits_.push_back(std::move(biobit));
  return biobits_.back().get();
}

Biobit* Brain::FindBiobit(int id) const {
  if (id <= 0) return nullptr;
  // A deleted biobit stays in the list until the update frees it.
  CatchUpAll();
  for (auto it = biobits_.rbegin(); it != biobits_.rend(); ++it) {
    if ((*it)->Id() == id) return it->get();
  }
  return nullptr;
}

int Brain::NewBiobitId(const Biobit* self) {
  // A candidate collides with a biobit when the ids or the short names are
  // equal; equal ids have equal names, so the names in use decide.
  std::array<int, kShortNameCount> users{};
  for (const auto& b : biobits_) ++users[ShortNameIndex(b->Id())];
  int used = 0;
  for (int n : users) used += n > 0 ? 1 : 0;
  if (used == kShortNameCount) {
    // Drawing on would never end; only the asking biobit's own name may be given up.
    if (!self || users[ShortNameIndex(self->Id())] != 1) {
      Log("ERROR: all " + std::to_string(kShortNameCount) + " short names are in use; no new biobit id");
      return 0;
    }
    users[ShortNameIndex(self->Id())] = 0;
  }
  while (true) {
    int candidate = DrawIdCandidate();
    if (users[ShortNameIndex(candidate)] == 0) return candidate;
  }
}

int Brain::NewCellId() const {
  for (int n = 1;; ++n) {
    bool taken = std::any_of(cells_.begin(), cells_.end(), [n](const std::unique_ptr<Cell>& c) { return c->id == n; });
    if (!taken) return n;
  }
}

Cell* Brain::GetOrCreateCell(int id) {
  if (id >= 1) {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) {
      if ((*it)->id == id) return it->get();
    }
  }
  NoteChange();
  cells_.push_back(std::make_unique<Cell>());
  return cells_.back()->Init(id, this);
}

Ganglion* Brain::AddGanglion() {
  auto ganglion = std::make_unique<Ganglion>();
  ganglion->Init(this, static_cast<int>(ganglia_.size()));
  ganglia_.push_back(std::move(ganglion));
  return ganglia_.back().get();
}

void Brain::SetCurrentGanglion(Ganglion* ganglion) {
  if (!ganglion) return;
  ganglion->ResetTileHighlights();
  currentGanglion_ = ganglion;
}

void Brain::RenumberGanglia() {
  for (size_t i = 0; i < ganglia_.size(); ++i) ganglia_[i]->id = static_cast<int>(i);
}

void Brain::SwapGanglia(Ganglion* a, Ganglion* b) {
  if (a == b) {
    Log("ERROR: Can't swap a ganglion with itself!");
    return;
  }
  auto position = [this](const Ganglion* g) -> long {
    for (size_t i = 0; i < ganglia_.size(); ++i) {
      if (ganglia_[i].get() == g) return static_cast<long>(i);
    }
    return -1;
  };
  long pa = a ? position(a) : -1;
  long pb = b ? position(b) : -1;
  if (pa < 0 || pb < 0) {
    Log("ERROR: Can't swap a null ganglion!");
    return;
  }
  std::swap(ganglia_[static_cast<size_t>(pa)], ganglia_[static_cast<size_t>(pb)]);
  RenumberGanglia();
}

bool Brain::DestroyGanglion(Ganglion* ganglion, bool force) {
  auto it = std::find_if(ganglia_.begin(), ganglia_.end(),
                         [ganglion](const std::unique_ptr<Ganglion>& g) { return g.get() == ganglion; });
  if (!ganglion || it == ganglia_.end()) return false;
  if (!force) {
    if (ganglia_.size() <= 1) {
      Log("Cannot destroy final ganglion in brain.");
      return false;
    }
    for (const auto& b : biobits_) {
      if (LiesOn(b.get(), ganglion) && !b->permissions.canDelete) {
        SetCurrentGanglion(ganglion);
        Log("Aborted destruction of ganglia due to presence of motor/sensory neurons.");
        return false;
      }
    }
  }
  std::vector<Biobit*> copy;
  for (const auto& b : biobits_) copy.push_back(b.get());
  for (Biobit* b : copy) {
    if (LiesOn(b, ganglion)) b->Destroy();
  }
  bool wasCurrent = currentGanglion_ == ganglion;
  std::unique_ptr<Ganglion> gone = std::move(*it);
  ganglia_.erase(it);
  RenumberGanglia();
  if (wasCurrent) {
    currentGanglion_ = nullptr;
    if (!ganglia_.empty()) SetCurrentGanglion(ganglia_.front().get());
  }
  return true;
}

void Brain::AddGanglionFromJson(Ganglion* ganglion, const nlohmann::ordered_json& document) {
  if (!ganglion) return;
  NoteChange();
  static const nlohmann::ordered_json kNoRecords = nlohmann::ordered_json::array();
  const nlohmann::ordered_json& records =
      document.is_array() && document.size() > 4 && document[4].is_array() ? document[4] : kNoRecords;

  Brain temp;
  temp.Init();
  // The copy comes from this creature's own document: its cell and channel
  // scripts (an organ's soma after a load or an undo) resolve there too.
  temp.documentScripts = documentScripts;
  LoadBiobitsFromJson(records, temp);

  Ganglion* source = nullptr;
  if (ganglion->id >= 0 && static_cast<size_t>(ganglion->id) < temp.ganglia_.size()) {
    source = temp.ganglia_[static_cast<size_t>(ganglion->id)].get();
  }
  std::vector<Biobit*> collected;
  if (source) {
    for (const auto& b : temp.biobits_) {
      if (LiesOn(b.get(), source)) collected.push_back(b.get());
    }
  }
  if (biobits_.size() + collected.size() > static_cast<size_t>(kShortNameCount)) {
    Log("ERROR: copying this ganglion would take the brain past " + std::to_string(kShortNameCount) +
        " biobits; not copied");
    return;
  }
  Ganglion* copy = AddGanglion();
  if (!source) return;
  source->brain = this;

  std::vector<Biobit*> doomed;
  for (Biobit* b : collected) {
    b->PlaceOnTile(copy->GetTile(b->Tile()->coordinate), true);
    biobits_.push_back(temp.ReleaseBiobit(b));
    b->id_ = NewBiobitId(b);
    if (!b->IsSoma()) continue;
    Cell* cell = b->GetCell();
    // Somas of one bundle share a cell: it moves over once.
    if (cell && cell->brain == &temp) {
      std::unique_ptr<Cell> owned = temp.ReleaseCell(cell);
      cell->brain = this;
      cell->id = NewCellId();
      cell->needsSetup = true;
      cells_.push_back(std::move(owned));
      for (Biobit* member : cell->biobits) {
        bool kept = member->Tile() && (member->Tile()->ganglion == source || member->Tile()->ganglion == copy);
        if (!kept && std::find(doomed.begin(), doomed.end(), member) == doomed.end()) doomed.push_back(member);
      }
    }
    if (cell && !b->permissions.canDelete) {
      cell->ghost = true;
      b->permissions.canDelete = true;
    }
  }

  for (Biobit* b : collected) {
    if (!b->GetCell() || b->GetCell()->brain != &temp) continue;
    Cell* cell = GetOrCreateCell(b->GetCell()->id);
    b->SetCell(cell);
    Biobit* parent = nullptr;
    for (Biobit* n : b->Neighbours()) {
      if (n->Depth() < b->Depth()) parent = n;
    }
    if (!parent) continue;
    Biobit* replacement = FindBiobit(parent->Id());
    Biobit::Disconnect(b, parent);
    if (replacement) Biobit::Connect(b, replacement);
  }

  for (Biobit* b : doomed) b->Destroy();

  // Nothing of this brain may keep pointing into the temporary one: links to
  // tiles that stayed behind (a neurite leaving the copied ganglion), and a
  // bundle member that followed its base onto the copy without being copied
  // itself (only in malformed documents), are dropped.
  std::unordered_set<const Biobit*> ours;
  for (const auto& b : biobits_) ours.insert(b.get());
  auto foreign = [&ours](const Biobit* x) { return x && !ours.count(x); };
  for (const auto& owned : biobits_) {
    Biobit* b = owned.get();
    for (Biobit* x : b->Neighbours().ToVector()) {
      if (foreign(x)) Biobit::Disconnect(b, x);
    }
    std::vector<Synapse*> dead;
    for (const auto& s : b->Synapses()) {
      if (foreign(s->post)) dead.push_back(s.get());
    }
    for (Synapse* s : dead) b->RemoveSynapse(s);
    if (foreign(b->MirrorSource())) b->DropMirrorSource();
    if (b->GetBundle()) {
      for (Biobit* m : std::vector<Biobit*>(b->GetBundle()->members)) {
        if (foreign(m)) b->GetBundle()->Forget(m);
      }
    }
  }
  NoteChannelListEdit();
  for (const auto& cell : cells_) {
    auto& list = cell->biobits;
    list.erase(std::remove_if(list.begin(), list.end(), foreign), list.end());
  }
  for (const auto& tile : copy->Tiles()) {
    for (Biobit* x : std::vector<Biobit*>(tile->biobits)) {
      if (foreign(x)) x->RemoveFromTile();
    }
  }
  // Synapses that stay behind onto copied biobits take their post channels
  // with them: nothing would ever transmit to those channels again.
  for (const auto& left : temp.biobits_) {
    std::vector<Synapse*> into;
    for (const auto& s : left->Synapses()) {
      if (s->post && ours.count(s->post)) into.push_back(s.get());
    }
    for (Synapse* s : into) left->RemoveSynapse(s);
  }
}

std::vector<Biobit*> Brain::GetLooseEnds() const {
  std::vector<Biobit*> result;
  for (const auto& g : ganglia_) {
    for (HexTile* port : g->Ports()) {
      for (Biobit* b : port->biobits) {
        Biobit* parent = b;
        if (!b->IsSoma()) {
          for (Biobit* n : b->Neighbours()) {
            if (n->Depth() < b->Depth()) {
              parent = n;
              break;
            }
          }
        }
        Ganglion* parentGanglion = parent->GetGanglion();
        if (parentGanglion == b->GetGanglion()) result.push_back(b);
      }
    }
  }
  return result;
}

void Brain::DestroyAllBiobits() {
  std::vector<Biobit*> copy;
  for (const auto& b : biobits_) copy.push_back(b.get());
  for (Biobit* b : copy) {
    if (b->IsSoma()) b->Destroy();
  }
  copy.clear();
  for (const auto& b : biobits_) copy.push_back(b.get());
  for (Biobit* b : copy) b->Destroy();
}

void Brain::ResetOutsideIons() {
  outsideIons.Set(150.0f, 0);
  outsideIons.Set(4.0f, 1);
}
