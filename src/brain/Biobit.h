#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/time/Timer.h"
#include "brain/BiobitLinks.h"
#include "brain/cells/NeuriteTypes.h"
#include "brain/SubstepVoltages.h"

class Brain;
class Bundle;
class Cell;
class Choice;
class Ganglion;
class HexTile;
class IonChannel;
class Synapse;
class BiobitRelay;
union ChannelWalkEntry;
class CellScript;

// Counts every change of a biobit's channel or synapse list, of a cell's
// biobit list and of whether a biobit mirrors: a brain's channel walk
// (Brain::Simulate) made at one count is current while the count stays.
uint64_t ChannelListEdits();
void NoteChannelListEdit();

// The owner of a biobit's growth timer, used like a unique_ptr to it. It
// also remembers that the timer was seen run out, so that the frame update
// of a grown biobit need not load the timer: any access that may change
// the timer (a non-const one) forgets it. The mark lives in the biobit's
// hot line, the timer's address with the colder fields.
class GrowthTimer {
 public:
  explicit GrowthTimer(bool& seenDone) : seenDone_(seenDone) {}
  ~GrowthTimer() { delete timer_; }
  GrowthTimer(const GrowthTimer&) = delete;
  GrowthTimer& operator=(const GrowthTimer&) = delete;
  GrowthTimer& operator=(std::unique_ptr<Timer> timer) {
    reset(timer.release());
    return *this;
  }

  explicit operator bool() const { return timer_ != nullptr; }
  Timer* get() {
    seenDone_ = false;
    return timer_;
  }
  const Timer* get() const { return timer_; }
  Timer* operator->() { return get(); }
  const Timer* operator->() const { return timer_; }
  Timer& operator*() { return *get(); }
  const Timer& operator*() const { return *timer_; }
  // Frees the timer and takes the given one (or none).
  void reset(Timer* timer = nullptr) {
    delete timer_;
    timer_ = timer;
    seenDone_ = false;
  }

  // The timer is there and run out, as last seen by NoteIfDone with no
  // change since.
  bool SeenDone() const { return seenDone_; }
  // Remembers whether the timer is there and run out.
  void NoteIfDone() {
    if (timer_ && timer_->done) seenDone_ = true;
  }

 private:
  Timer* timer_ = nullptr;
  bool& seenDone_;
};

// What the player may do with a biobit in the brain editor; a new biobit
// may do nothing until ResetEditFlags.
struct BiobitPermissions {
  bool canDelete = false;             // the player may delete it
  bool canMove = false;               // the player may move it
  bool canConnect = false;            // may start connections
  bool canAcceptConnections = false;  // may receive connections
};

// How the brain editor shows a biobit: its cell script sets the texts and
// the graphic (the player or an organ may choose one: SetCustomGraphic), a
// level may hide it.
struct BiobitLook {
  std::string graphic;      // name of its graphic
  std::string text;         // set by its cell script
  std::string description;  // set by its cell script
  bool hidden = false;      // not drawn
};

// The electrical constants of a biobit's membrane, as its cell script sets
// them; a channel reset gives capacitance 0.5 and resistance 5.
struct BiobitMembrane {
  float capacitance = 0.0f;
  float resistance = 0.0f;
  float startingVoltage = -70.0f;  // mV, the voltage after a channel reset
};

// One part of a cell on one hex tile: a soma, or one tile of an axon or a
// dendrite. The brain owns every biobit; a destroyed biobit is only marked
// deleted and stays in the brain's list until the brain's next update.
class Biobit final {
  friend class Bundle;  // a bundle names itself to the members it adds
  friend class Brain;   // its update ends a blocked placement

 public:
  Biobit();
  // Leaves its bundle, the only link that can outlive it.
  ~Biobit();
  Biobit(const Biobit&) = delete;
  Biobit& operator=(const Biobit&) = delete;
  // Biobits come from a pool of their own (SlotPool), so a brain's lie
  // side by side in the order they were made.
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* biobit, std::align_val_t align);

  // Growth timer and edit flags, as every new biobit gets them.
  Biobit& Setup();
  // A new one-shot 200 ms timer "grow".
  void CreateGrowthTimer();
  // Can move, connect, accept connections and delete; no custom graphic or text.
  void ResetEditFlags();
  // Stores the type; 0 gives a 200 ms growth, 1 and 2 80 ms, and restarts it.
  void SetNeuriteType(int type);

  int NeuriteType() const { return neuriteType_; }
  bool IsSoma() const { return neuriteType_ == kSoma; }
  // Marked by Destroy; the brain frees it at its next update.
  bool IsDeleted() const { return deleted_; }
  // The tile it sits on, or none.
  HexTile* Tile() const { return tile_; }
  // The biobits linked with it; each lists it back.
  const BiobitLinks& Neighbours() const { return neighbours_; }
  // Its tile's ganglion, or none.
  Ganglion* GetGanglion() const;
  // Its cell exists and is a ghost.
  bool IsGhost() const;
  // The brain it belongs to (through its cell, else its tile), or none.
  Brain* GetBrain() const;
  // The bundle it belongs to, or none.
  const std::shared_ptr<Bundle>& GetBundle() const { return bundle_; }
  // Leaves its bundle for the given one (or none) as a saved state had it,
  // unless that is its bundle; it is not added to the given one's members.
  void RestoreBundle(const std::shared_ptr<Bundle>& bundle);
  // Its position in its bundle, -1 without one.
  int IndexInBundle() const;
  // It is the first member of its bundle.
  bool IsBundleBase() const;
  // Change counter = 2.
  void MarkChanged();
  // Makes a new bundle with this biobit as its base; it can move.
  Bundle* MakeBundle();

  // Places it on a tile (its bundle follows when it is the base); a refused
  // placement without force is logged and done anyway, alone.
  void PlaceOnTile(HexTile* target, bool force);
  // Leaves its tile.
  void RemoveFromTile();
  // The editor found no room for it where it is dragged: it is not drawn
  // there until the brain's next update.
  void BlockPlacement() { placementBlocked_ = true; }
  bool PlacementBlocked() const { return placementBlocked_; }

  // Links two biobits as neighbours (each once).
  static void Connect(Biobit* a, Biobit* b);
  // Removes the link both ways.
  static void Disconnect(Biobit* a, Biobit* b);
  // Drops its links to biobits about to be freed, and a mirror source among
  // them; theirs go with them.
  void UnlinkLeaving(const std::unordered_set<const Biobit*>& leaving);

  // An axon tile that the cell's solver gives no node of its own shows the
  // voltage of its source tile and shares its node.
  bool IsMirrored() const { return mirrored_; }
  Biobit* MirrorSource() const { return mirrorSource_; }
  void Mirror(Biobit* source) {
    NoteChannelListEdit();
    mirrored_ = true;
    mirrorSource_ = source;
  }
  void StopMirroring() {
    NoteChannelListEdit();
    mirrored_ = false;
    mirrorSource_ = nullptr;
  }
  // Its source left the brain: it still mirrors, showing no other tile.
  void DropMirrorSource() { mirrorSource_ = nullptr; }
  // The source it mirrors, unless that is gone or deleted.
  Biobit* LiveMirrorSource() const {
    return mirrored_ && mirrorSource_ && !mirrorSource_->deleted_ ? mirrorSource_ : nullptr;
  }
  // Sets depths outward from a soma (depth 0 on a non-soma does nothing).
  void SetDepth(int newDepth, std::vector<Biobit*>* visited = nullptr);
  // A soma is its own parent; else the first shallower neighbour, or itself.
  Biobit* GetParent();
  // The first tile of the unbranched, synapse-free stretch ending here.
  Biobit* GetBranchStart();
  // Whether the neurite forks somewhere beyond this tile.
  bool HasForkDownstream() const;
  // start + outgoing synapses of this tile and every deeper tile reached.
  int CountSynapsesDownstream(int start) const;
  // This tile and every tile reached through neighbours, never passing a soma.
  std::vector<Biobit*> CollectNeurite(std::vector<Biobit*>* visited, bool includeSelf);
  // Deletable soma outside a bundle whose name matches (empty matches all).
  bool MatchesSomaName(const std::string& wanted) const;

  // Marks it deleted, destroys deeper tiles and bundle members, unlinks it.
  void Destroy();
  // Marks its cell for solver set-up, then destroys it.
  void Delete();
  // Drops its synapses both ways, then destroys its neighbours.
  void CutAllConnections();
  // This ghost soma takes over from a living biobit, which is destroyed.
  void ReplaceGhostWith(Biobit* other);

  // The per-frame update: growth, synapse upkeep, stimulation, spikes.
  void Update();
  // Modulating synapses scale what the others give this biobit: what they
  // add up in one substep is in force in the next.
  float ModulationFactor() const { return modulationFactor_; }
  float CollectedModulation() const { return nextModulationFactor_; }
  void AddModulation(float amount) { nextModulationFactor_ += amount; }
  // The collected modulation comes in force; the next collection starts at 1.
  void TakeCollectedModulation() {
    modulationFactor_ = nextModulationFactor_;
    nextModulationFactor_ = 1.0f;
  }

  // Asks for the cache line the frame update and a substep read, so that
  // a loop over many biobits can load a few ahead.
  void PrefetchFrameState() const { __builtin_prefetch(&voltage); }
  // Asks for the line of its channel and synapse lists, which a substep
  // reads unless it mirrors without synapses.
  void PrefetchLists() const { __builtin_prefetch(&channels_); }

  // Outgoing synapses, each with its channels on this biobit and its post.
  const std::vector<std::unique_ptr<Synapse>>& Synapses() const { return synapses_; }
  // Synapses() is not empty, read without loading the list.
  bool HasSynapses() const { return hasSynapses_; }
  // Keeps a synapse made elsewhere (a stored one) whose pre is this biobit.
  void TakeSynapse(std::unique_ptr<Synapse> synapse);
  bool HasSynapseTo(const Biobit* post) const;
  // A new synapse of that type onto post, unless one onto post exists.
  void AddSynapse(Biobit* post, const std::string& typeName);
  // Takes the synapse's channels off both biobits and drops the synapse.
  void RemoveSynapse(Synapse* synapse);
  void RemoveAllSynapses();
  void RemoveSynapsesTo(const Biobit* post);
  // Every synapse takes the strength; marked changed when any differed.
  void SetSynapseStrength(float strength);
  // Drops synapses onto deleted biobits; while either end changed, puts
  // missing synapse channels back on both ends.
  void MaintainSynapses();

  // Cell scripts and options.
  // Capacitance 0.5, resistance 5, no channels, voltage back to the start,
  // options replaced by copies (emptied for none), growth restarted, marked
  // changed, cell marked for set-up.
  void ResetChannels(const std::vector<std::shared_ptr<Choice>>* newOptions);
  // ResetChannels, then the cell script of that name.
  void ApplyScriptByName(const std::string& scriptName, const std::vector<std::shared_ptr<Choice>>* newOptions);
  // ResetChannels, then the cached cell script with that hash.
  void ApplyScriptByHash(int hash, const std::vector<std::shared_ptr<Choice>>* newOptions);
  // ResetChannels, then that script.
  void ApplyScript(const CellScript& script, const std::vector<std::shared_ptr<Choice>>* newOptions);
  // Re-scripts its whole neurite as axon (1) or dendrite (2), each tile
  // keeping its options; nothing for 0 or on a soma.
  void ApplyNeuriteTypeToBranch(int type);
  // Appends the choice unless that very choice is there.
  void AddOption(const std::shared_ptr<Choice>& choice);
  // A graphic the player or an organ chose: the file keeps it, unlike one
  // a cell script sets.
  void SetCustomGraphic(const std::string& name) {
    look.graphic = name;
    customGraphic_ = true;
  }
  bool HasCustomGraphic() const { return customGraphic_; }
  // Name and neurite type, every word capitalised.
  std::string GetTypeLabel() const;

  // Electrical readout.
  // The conductance of one ion it gives its cell's solver: enabled channels,
  // stimulation and the optogenetics light, plus 0.000001.
  float GetIonConductance(int ion) const;
  // One substep of this biobit after its cell's solver step: channels,
  // conductances, spike, voltage, history and modulation. Allocates nothing
  // but the history's growth.
  void Simulate(float dt);
  // The same with the channels' step already worked out (ChannelStepFor),
  // as the cell's loop calls it.
  void SimulateStep(int step);
  // SimulateStep of each biobit in order, as the cell's substep runs them.
  static void SimulateEach(const std::vector<Biobit*>& biobits, int step);
  // The same with the channels of every biobit that does not mirror, and
  // the synapses of every one that does, read from the walk in order: its
  // count, then its channels or synapses (ChannelWalkEntry).
  static void SimulateEach(const std::vector<Biobit*>& biobits, int step, const ChannelWalkEntry* walk);

  // Read-only views of the state its methods keep.
  // Its ion channels: its cell script's (AddChannel) and one end channel of
  // each synapse it is either end of.
  const std::vector<std::shared_ptr<IonChannel>>& Channels() const { return channels_; }
  // The neuron it belongs to, which lists it (SetCell), or none.
  Cell* GetCell() const { return cell_; }
  // Its node in its cell's solver, as the cell's set-up numbered it (-1 for none).
  int SolverNode() const { return solverNode_; }
  // Substep voltages since the last frame update.
  const SubstepVoltages& VoltageHistory() const { return voltageHistory_; }
  // Its growth display timer "grow", or none.
  const GrowthTimer& GrowTimer() const { return growTimer_; }
  // 0 for a soma, its parent's + 1 along a neurite: SetDepth, GrowFrom.
  int Depth() const { return depth_; }
  // 2 after a change (MarkChanged), down once per frame update.
  int ChangeCounter() const { return changeCounter_; }
  // Unique within its brain: TakeNewId, or a stored brain's own.
  int Id() const { return id_; }
  // The cell script last applied.
  int ScriptHash() const { return scriptHash_; }
  // The cell script's options, no choice twice: AddOption.
  const std::vector<std::shared_ptr<Choice>>& Options() const { return options_; }
  // The body part using this soma, or none.
  BiobitRelay* GetRelay() const { return relay_; }
  // The optogenetics light it answers (1 or 2; others answer none).
  int OptoType() const { return optoType_; }
  // The type is 1 or 2, read without loading it.
  bool AnswersLight() const { return answersLight_; }
  void SetOptoType(int type) {
    optoType_ = type;
    answersLight_ = type == 1 || type == 2;
  }

  // A channel its cell script makes.
  void AddChannel(std::shared_ptr<IonChannel> channel) {
    NoteChannelListEdit();
    channels_.push_back(std::move(channel));
  }
  // Leaves its cell's list for the given cell's (or none's).
  void SetCell(Cell* newCell);
  // The cell's solver set-up gives it a node.
  void SetSolverNode(int node) { solverNode_ = node; }
  // Starts the next frame's voltage history.
  void ClearVoltageHistory() { voltageHistory_.clear(); }
  // Restarts its growth display, if it has a timer.
  void RestartGrowth() {
    if (growTimer_) growTimer_->Reset();
  }
  // Puts its growth display back to that share of its duration left.
  void SetGrowthLeft(float share);
  // Linked to its parent as the next tile of its neurite, one deeper.
  void GrowFrom(Biobit* parent);
  // A new id from the brain, unique within it.
  void TakeNewId(Brain& brain);
  // The id a stored brain gives it.
  void SetStoredId(int storedId) { id_ = storedId; }
  // The cell script now applied, or a stored one whose script is not there.
  void SetScriptHash(int hash) { scriptHash_ = hash; }
  // A cell script whose run failed is undone: its options and channels as before it.
  void RestoreOptionsAndChannels(std::vector<std::shared_ptr<Choice>> oldOptions,
                                 std::vector<std::shared_ptr<IonChannel>> oldChannels);
  // The relay binds and unbinds itself.
  void SetRelay(BiobitRelay* newRelay) { relay_ = newRelay; }

 private:
  friend class Synapse;           // puts its channels on both its ends
  friend class BiobitTestAccess;  // tests set states the methods never make

  // Takes every copy of the channel off it.
  void RemoveChannel(const std::shared_ptr<IonChannel>& channel);
  // SimulateStep, inline in the cell's loop over its biobits, with its
  // channels from [first, last) (pointers of either kind) when it does not
  // mirror.
  template <class It>
  void SimulateOne(int step, It first, It last);
  // The same with the synapses, when it mirrors, from [synapse, synapsesEnd)
  // (pointers of either kind).
  template <class It, class SynapseIt>
  void SimulateOne(int step, It first, It last, SynapseIt synapse, SynapseIt synapsesEnd);
  // Update; with deeperKnown, a spike reaches the deeper neighbours through
  // deeperLink_ and manyDeeper_ instead of the links (the brain's update
  // knows them current). With synapsesAtRest the synapse upkeep is left out:
  // the brain knows nothing in it changed or went since the start of the
  // update before last, so the upkeep would find nothing to do. True when it
  // destroyed itself for want of a tile, which the caller says.
  bool UpdateFrame(bool deeperKnown, bool synapsesAtRest = false);
  // No synapse onto a deleted biobit and neither end of any marked changed:
  // MaintainSynapses would do nothing.
  bool SynapsesAtRest() const;
  // What the upkeep looks for in a synapse: its post went, or an end changed.
  static bool PostGone(const Synapse& s);
  static bool EndChanged(const Synapse& s);
  // Works out deeperLink_ and manyDeeper_ from the links and depths.
  void NoteDeeperLinks();
  // Depth and type changed: startsSpikes_ follows them.
  void NoteTypeAndDepth() { startsSpikes_ = neuriteType_ == kAxon && depth_ == 1; }

  // One cache line (the object starts on one) holds all that a substep and
  // the frame update read of a biobit that mirrors its source and has no
  // synapses, as most axon tiles: the frame update, run beside the step
  // (Brain::DeferUpdate), and the step then load one line of it. A spike
  // reaches the deeper neighbours through the copy of them kept here, not
  // through the links. Channels, the opto type and synapses follow on the
  // second line, the links on the third.
  alignas(64) Cell* cell_ = nullptr;  // GetCell

 public:
  float voltage = 0.0f;  // mV, written by the cell

 private:
  float modulationFactor_ = 1.0f;      // modulation in force in a substep
  float nextModulationFactor_ = 0.0f;  // modulation collected in a substep: AddModulation

 public:
  int stimulation = 0;           // frames left: + excites, - inhibits
  int spikeCounter = 0;          // drives the spike display
  float smoothedVoltage = 0.0f;  // running average for the editor

 private:
  int solverNode_ = 0;        // SolverNode
  int8_t changeCounter_ = 0;  // ChangeCounter: 2 at most
  // The growth timer's "seen run out" mark (see GrowthTimer), here beside
  // the rest of the frame update's state.
  bool growthSeenDone_ = false;
  bool mirrored_ : 1 = false;          // shows another node's voltage: Mirror
  bool placementBlocked_ : 1 = false;  // BlockPlacement, until the brain's next update
  bool deleted_ : 1 = false;           // dropped at the brain's next update: Destroy
  bool onTile_ : 1 = false;            // tile_ is set, as the frame update reads it
  bool hasSynapses_ : 1 = false;       // synapses_ is not empty
  // An axon tile next to its soma (type and depth read together), whose
  // voltage starts the spike display.
  bool startsSpikes_ : 1 = false;
  // More than one link is to a deeper biobit: a spike walks the links.
  bool manyDeeper_ : 1 = false;
  // The opto type is 1 or 2, the only ones that answer a light: the
  // substep reads the type beyond this line only then.
  bool answersLight_ : 1 = false;
  // The one link to a deeper biobit, when there is exactly one, as last
  // worked out (NoteDeeperLinks); valid while BiobitLinkEdits is as then.
  Biobit* deeperLink_ = nullptr;
  SubstepVoltages voltageHistory_;  // VoltageHistory

  alignas(64) std::vector<std::shared_ptr<IonChannel>> channels_;  // Channels
  int optoType_ = 0;                                               // OptoType
  std::vector<std::unique_ptr<Synapse>> synapses_;  // outgoing synapses, each with its channels on both ends
  HexTile* tile_ = nullptr;                         // where it sits: PlaceOnTile, RemoveFromTile
  GrowthTimer growTimer_{growthSeenDone_};          // GrowTimer
  BiobitLinks neighbours_;                          // linked tiles of the same cell, both ways: Connect
  int depth_ = 0;                                   // Depth
  int neuriteType_ = kSoma;                         // 0 soma, 1 axon, 2 dendrite: SetNeuriteType
  std::shared_ptr<Bundle> bundle_;                  // shared with the other members: Bundle::AddBiobit

 public:
  BiobitPermissions permissions;  // what the player may do with it
  BiobitLook look;                // how the editor shows it

 private:
  int id_ = 0;          // Id
  int scriptHash_ = 0;  // ScriptHash

 public:
  BiobitMembrane membrane;  // its cell script's electrical constants

 private:
  std::vector<std::shared_ptr<Choice>> options_;  // Options

 public:
  std::string name;  // the soma's name

 private:
  Biobit* mirrorSource_ = nullptr;  // the tile whose voltage it shows, while mirrored_
  BiobitRelay* relay_ = nullptr;    // GetRelay
  bool customGraphic_ = false;
};
