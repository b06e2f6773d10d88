#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/sound/SoundAsset.h"
#include "body/limbs/BranchPhysics.h"
#include "body/physics/ContactRecord.h"
#include "body/muscles/Relay.h"
#include "render/sprites/SpriteTickList.h"

class Biobit;
class Brain;
class Branch;
class Choice;
class ContactListener;
class Creature;
class DishEngine;
class DishItem;
class DrawLayer;
class PhysicsEngine;
class ZelParticleManager;
class ZelSprite;

// Sound files to pick from at random.
class SoundMenu {
 public:
  // Appends the path; a preloaded sound goes into the sound cache at once.
  void Add(const std::string& path, bool preload);
  // One of the sounds drawn with the shared random generator; none when empty.
  SoundRef PickRandom() const;

  std::vector<std::string> sounds;
};

// A body part of a creature that senses or acts on one or more branches:
// eats, bites, pushes, floats, holds on, sees, feels or calls. A celled organ
// works through its soma: sense organs open the soma's sensory channels,
// motor organs read its voltage and options. A touch-sensing organ listens to
// every fixture of its branches and gets the touches through three handlers.
class Organ : public IOrgan, public Relay {
 public:
  Organ();
  ~Organ() override;
  Organ(const Organ&) = delete;
  Organ& operator=(const Organ&) = delete;

  // Kind hooks; the base versions do nothing unless said otherwise.
  virtual void OnRemoved() {}
  virtual void OnBranchAdded(Branch* branch) { (void)branch; }
  // Adds the branch once: listeners on its fixtures when touch sensing, its
  // organ link, then OnBranchAdded.
  virtual void AddBranch(Branch* branch);
  virtual void CreateEffects() {}
  virtual void LoadJson(const nlohmann::ordered_json& record) { (void)record; }
  virtual void SaveJson(nlohmann::ordered_json& record) const { (void)record; }
  // Let go of whatever is held (the creature is being placed).
  void ResetAttachments() override {}
  // Touch handlers: a branch, an item, or a body that belongs to nothing.
  virtual void OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch);
  virtual void OnTouchItem(b2Fixture* own, Branch* ownBranch, b2Fixture* other, DishItem* item);
  virtual void OnTouchOther(b2Fixture* own, Branch* ownBranch, b2Fixture* other);
  virtual void Act() {}
  // Touch dispatch, sprite behaviours, then Act. Runs twice per live step.
  void Update() override;
  virtual void UpdateGraphics(DrawLayer* layer) { (void)layer; }

  // UpdateGraphics, then the organ's sprites into the layer.
  void Draw(DrawLayer* layer) override;
  // Its branch is destroyed: listeners go, then OnRemoved.
  void Destroy() override;
  int SomaId() const override;

  // Opens every sensory channel of the cell (the soma for none).
  void Stimulate(Biobit* target = nullptr);
  // Opens min(n, floor(fraction x n) + 1) of the n sensory channels.
  void StimulateFraction(float fraction, Biobit* target = nullptr);

  // The soma's option with that label (letter case ignored), or none.
  Choice* FindOption(const std::string& label) const;
  // FindOption for each of count plain ASCII labels, in one walk over the
  // soma's options (the organs read several each step).
  void FindOptions(const std::string_view* labels, Choice** found, int count) const;
  // The selected variant of that option, or the fallback.
  std::string GetOption(const std::string& label, const std::string& fallback) const;
  // The slider value of that option, or the fallback.
  float GetSliderValue(const std::string& label, float fallback) const;

  // The creature of the first branch, or none.
  Creature* GetCreature() const;
  PhysicsEngine* GetPhysicsEngine() const;
  // The first branch, or none.
  Branch* FirstBranch() const { return branches.empty() ? nullptr : branches.front(); }

  // The record: "type", "cell" when there is a soma, then the kind's keys.
  nlohmann::ordered_json ToJson() const;

  std::vector<std::unique_ptr<ContactListener>> listeners;  // one per watched fixture
  bool hasCell = false;                                     // works through a soma
  bool touchSensing = false;                                // touches reach the handlers
  // Beside the touch flag: an update with no sprite work reads no further line.
  SpriteTickList sprites;         // drawn with its branch, ticked at each update
  DishEngine* dish = nullptr;     // the dish it lives in
  std::vector<Branch*> branches;  // in the order added
  std::string type;               // its name, lower case

 private:
  std::vector<ContactRecord> touchScratch_;  // the touches of one listener being dispatched
};

// The organ of that name (letter case ignored) on the branch (or none), or
// none with an ERROR line. cellId < 0: no soma yet, 0: a new soma, > 0: the
// brain's biobit with that id.
std::unique_ptr<Organ> CreateOrganByName(DishEngine* dish, Branch* branch, const std::string& name, Brain* brain,
                                         int cellId);

// The organ of a record, with the branch added before the kind's keys are read.
std::unique_ptr<Organ> OrganFromJson(const nlohmann::ordered_json& record, DishEngine* dish, Brain* brain,
                                     Branch* branch);

// Whether CreateOrganByName makes an organ of that name (a larynx name only
// while its call sound loads).
bool IsOrganName(const std::string& name);

// The name when it names a call sound that exists, else a name that matches
// no organ.
std::string LarynxName(const std::string& name);

// x to four decimals, halves away from zero.
float FourDecimals(float x);

// Every sprite of the branch: its fixture sprites, then its decorations.
template <class BranchType, class Visit>
void ForEachBranchSprite(BranchType* branch, Visit visit) {
  for (auto& sprite : branch->FixtureSprites()) visit(*sprite);
  for (auto& sprite : branch->decorSprites) visit(*sprite);
}

// The dish's particle manager and its named draw layer; none without them.
ZelParticleManager* DishParticles(const DishEngine* dish);
DrawLayer* DishLayer(const DishEngine* dish, const std::string& name);

// The frame factor of the dish's time keeper: 30 / update rate (1 without
// a dish or a time keeper).
float OrganFrameFactor(const DishEngine* dish);
