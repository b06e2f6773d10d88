#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "brain/BrainScripts.h"
#include "brain/BrainUpdateQueue.h"
#include "brain/channels/IonConcentration.h"

class Biobit;
class Cell;
union ChannelWalkEntry;
class Ganglion;

// The nervous system of one creature: it owns every biobit, every cell and
// every ganglion. A biobit destroyed during a frame stays in the biobit list
// (marked deleted) until the next Update frees it.
class Brain {
 public:
  Brain();
  ~Brain();
  Brain(const Brain&) = delete;
  Brain& operator=(const Brain&) = delete;

  // The first ganglion (current) and the outside ions; must follow construction.
  Brain& Init();
  // Per frame: frees deleted biobits, updates the others, sets up marked cells.
  void Update();
  // The frame's Update, left to wait in the queue for CatchUp so that it
  // runs beside the creature's first step and its memory is loaded once per
  // frame. It runs now instead when a biobit of this brain may still count
  // as changed (the update could then build channels, and draw random
  // numbers out of turn). Anything that changes or reads the brain's state
  // outside its step first runs every update waiting in its queue
  // (CatchUpAll), so the brain sees the same order of effects as when it
  // updates at once.
  void DeferUpdate(BrainUpdateQueue& queue);
  // Runs this brain's waiting Update, if any.
  void CatchUp() {
    if (queue_) Update();
  }
  // Runs every update waiting in the queue this brain's update waits in
  // (none when it does not wait).
  void CatchUpAll() const;
  // Before any change to this brain from outside its update: the waiting
  // updates run, and the brain does not defer until two updates have passed.
  void NoteChange();
  // Per fixed step: three substeps of the cells and their synapses.
  void Simulate(float dt);

  // Takes ownership and appends the biobit (its cell is marked for set-up).
  // Refused with an ERROR line when the brain already holds 552 biobits; a
  // refused biobit is destroyed and freed. Returns the biobit or none.
  Biobit* AddBiobit(std::unique_ptr<Biobit> biobit);
  // The last biobit with that id, none for id 0 or less.
  Biobit* FindBiobit(int id) const;
  // A random id whose short name no biobit of the list uses; 0 with an ERROR
  // line when all 552 are taken. A biobit given as `self` may give up its own
  // name when it is the only one left (a copied biobit drawing its new id).
  int NewBiobitId(const Biobit* self = nullptr);
  // The smallest positive id no cell has.
  int NewCellId() const;
  // The last cell with that id, or a new one appended.
  Cell* GetOrCreateCell(int id);

  // A new ganglion with the next id, appended; the current one is unchanged.
  Ganglion* AddGanglion();
  // Resets its highlights and makes it current; none does nothing.
  void SetCurrentGanglion(Ganglion* ganglion);
  // Every ganglion's id = its position.
  void RenumberGanglia();
  // Exchanges two ganglia's places; the same or a none ganglion is refused.
  void SwapGanglia(Ganglion* a, Ganglion* b);
  // Destroys a ganglion and its biobits; without force the last ganglion and
  // ganglia with undeletable somas are refused. True when destroyed.
  bool DestroyGanglion(Ganglion* ganglion, bool force);
  // Duplicates one ganglion of a creature document (section [4] read with the
  // biobit loader) into a new ganglion at the end.
  void AddGanglionFromJson(Ganglion* ganglion, const nlohmann::ordered_json& document);
  // Biobits on ports that reached them from inside their own ganglion.
  std::vector<Biobit*> GetLooseEnds() const;
  // Destroys every soma, then every biobit.
  void DestroyAllBiobits();
  // Outside sodium 150 and potassium 4 mM.
  void ResetOutsideIons();

  // Every biobit in insertion order, deleted ones included until Update.
  const std::vector<std::unique_ptr<Biobit>>& Biobits() const { return biobits_; }
  // Every cell in insertion order.
  const std::vector<std::unique_ptr<Cell>>& Cells() const { return cells_; }
  // The ganglia; a ganglion's id is its position.
  const std::vector<std::unique_ptr<Ganglion>>& Ganglia() const { return ganglia_; }
  // The ganglion the editor shows.
  Ganglion* CurrentGanglion() const { return currentGanglion_; }

  // Frees every biobit marked deleted now (as Update does), first dropping
  // the links other biobits still hold to them.
  void RemoveDeletedBiobits();
  // Replaces the biobit list (the loader installs what it read); the old
  // biobits must be destroyed already.
  void ReplaceBiobits(std::vector<std::unique_ptr<Biobit>> biobits);
  // Takes a biobit out of the list without destroying it, for a move to another brain.
  std::unique_ptr<Biobit> ReleaseBiobit(const Biobit* biobit);
  // Takes a cell out of the list, for a move to another brain.
  std::unique_ptr<Cell> ReleaseCell(const Cell* cell);

  bool destroyed = false;                         // set when its creature is destroyed
  IonConcentration outsideIons;                   // concentrations outside every cell
  int optogeneticsLight = 0;                      // 0 none, 1 or 2
  bool paused = false;                            // Simulate does nothing while set
  bool noRoomReported = false;                    // the log has said a body part's soma found no room
  std::shared_ptr<BrainScripts> documentScripts;  // scripts its creature document brought

 private:
  friend class BrainUpdateQueue;  // lets its brains go when it goes first
  // Frees the listed biobits after dropping every link to them.
  void FreeBiobits(const std::vector<Biobit*>& removal);

  std::vector<std::unique_ptr<Biobit>> biobits_;
  std::vector<std::unique_ptr<Cell>> cells_;
  // The channels the substeps update, in their order (ChannelWalkEntry),
  // as of the ChannelListEdits count walkAt_.
  std::vector<ChannelWalkEntry> walk_;
  // The synapses that transmit after each substep, made with the walk
  // (Cell::AppendWalk).
  std::vector<ChannelWalkEntry> transmit_;
  uint64_t walkAt_ = UINT64_MAX;
  std::vector<std::unique_ptr<Ganglion>> ganglia_;
  Ganglion* currentGanglion_ = nullptr;
  std::vector<Biobit*> removalList_;
  BrainUpdateQueue* queue_ = nullptr;  // where the frame's Update waits, none when it does not
  uint64_t changes_ = 0;               // changes made from outside its update (NoteChange)
  // The change count at the start of the last two updates, the latest
  // first; never equal to it before two updates.
  uint64_t changesAtUpdate_[2] = {UINT64_MAX, UINT64_MAX};
  // BiobitLinkEdits and changes_ when the biobits last worked out their
  // deeper neighbours (Biobit::NoteDeeperLinks).
  uint64_t deeperLinksAt_ = UINT64_MAX;
  uint64_t deeperLinksChanges_ = UINT64_MAX;
};
