#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bindings/ScriptInterface.h"

class DishEngine;
class RoomGenerator;
class Tileset;
class VoronoiPolygon;

// One weighted rule of a stamp: what it places on a cell (tiles, markers,
// creatures, eggs), each placement with its own cell conditions.
class RoomRule {
 public:
  // A rule enters the rule list at most this many times, whatever its weight.
  static constexpr int kMaxEntries = 1000;

  int uses = -1;                                     // cells it may still place on; 0 or less: no limit
  std::vector<std::string> placements;               // batch name, "@@@" marker, "###" creature, "()" egg
  std::vector<std::vector<std::string>> conditions;  // per placement
  std::vector<VoronoiPolygon*> usedCells;            // where it placed a tile

  void AddMarker(const std::string& name, const std::vector<std::string>& placementConditions);
  // Only while a level is loaded in the game `dish` belongs to, and for a
  // name that is not empty.
  void AddCreature(const DishEngine* dish, const std::string& name, bool egg,
                   const std::vector<std::string>& placementConditions);
  void AddTile(const std::string& name, const std::vector<std::string>& placementConditions);
  void SetUses(int n) { uses = n; }
};

// A stamp script ("stamps/<name>.mc") run on a room being built: it picks
// groups of cells by conditions and applies weighted random rules to them.
class StampScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kStampDelegate;
  // Runs the stamp of that name on the room (compiled once per name, letter
  // case ignored). A stamp already running is not run again inside itself.
  static void Load(RoomGenerator& description, DishEngine& dish, const std::string& name);

  Ref<VMValue> Get(VMScope& scope, const std::string& property) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& call, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& property, const Ref<VMValue>& value) override;

  // One drawn rule per cell of the group, then group and rules emptied.
  void RunRules();
  // Every placement of the rule on the cell (or the cells its conditions lead
  // to). The rule is held by value: an entry of rules may be passed, and
  // removing a spent rule moves the entries under it.
  void ApplyStamp(std::shared_ptr<RoomRule> rule, VoronoiPolygon* cell);

  std::string name;                                   // as first asked for
  Tileset* tileset = nullptr;                         // where tiles come from; none at each run's start
  std::vector<std::shared_ptr<RoomRule>> rules;       // a rule once per unit of weight
  std::optional<std::vector<VoronoiPolygon*>> group;  // the current group of cells
  RoomGenerator* description = nullptr;               // during a run
  DishEngine* dish = nullptr;                         // during a run
  int grouplimit = -1;                                // cells of the group still to get a rule; 0 or less: all
  bool running = false;
  std::set<std::string> unknownBatches;  // tile batches its tilesets lacked (for checks)

 private:
  RoomRule* CurrentRule(const std::string& call);
  void PlaceOn(const std::string& placement, VoronoiPolygon* cell, RoomRule& rule, bool& placed);
};

// registerroom() in stamp scripts.
using RoomDelegate = KindDelegate<StampScriptInterface>;

// Every stamp of the description, in order.
void ApplyStamps(RoomGenerator& description, DishEngine& dish);

// The stamp compiled under that name (letter case ignored), or none.
StampScriptInterface* FindStampScript(const std::string& name);
// Forgets every compiled stamp (tests, tools).
void ClearStampScripts();
