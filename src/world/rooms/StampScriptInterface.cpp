/*
 * Compiles stamp scripts, keeps them by name and runs them to furnish a room. While a stamp runs,
 * its calls arrive in Call, Get and Set: nextgroup chooses cells from the description, nextrule
 * and the placement calls build up weighted rules, and run_rules draws one rule for each cell and
 * places what it lists. The group, rules, tileset, description and dish belong to a single run;
 * Load sets them up before the program starts and clears them after it. Included stamps go through
 * Load again with the same description and dish.
 */
#include "world/rooms/StampScriptInterface.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Dendrell.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptText.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "script/vm/VM.h"
#include "script/vm/VMConversions.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampConditions.h"
#include "world/rooms/Tileset.h"

namespace {
// A rule keeps all its placements in one list of texts, and these prefixes tell the kinds apart; a
// text with none of them is a tile batch. PlaceOn takes them off again.
const char kCreaturePrefix[] = "###";
const char kEggPrefix[] = "()";
const char kMarkerPrefix[] = "@@@";

// A program and its interface can hold each other: going, the cache lets go
// of the programs first, as the game-script caches do.
struct StampCaches {
  static constexpr SharedSlot kSlot = SharedSlot::kStampCaches;
  // Holds the scripts themselves; byName only leads to a hash in here.
  std::map<int32_t, Ref<StampScriptInterface>> byHash;
  std::map<std::string, int32_t> byName;  // lower-cased name -> hash
  StampCaches() = default;
  StampCaches(const StampCaches&) = delete;
  StampCaches& operator=(const StampCaches&) = delete;
  ~StampCaches() {
    for (const auto& [hash, script] : byHash) script->Dispose();
  }
};

StampCaches& Caches() { return appState->Owned<StampCaches>(); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The text with every occurrence of the prefix taken out.
std::string WithoutPrefix(std::string text, const std::string& prefix) {
  // The search goes on at the same position because erase has moved the following text there. The
  // prefix must not be empty, or the loop would not end.
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
    text.erase(at, prefix.size());
  return text;
}

// Gives an empty list when there is no argument at or after `first`, which for a placement means
// no conditions.
std::vector<std::string> TextsFrom(const VMArgs& arguments, size_t first) {
  std::vector<std::string> texts;
  for (size_t i = first; i < arguments.size(); ++i) texts.push_back(RawText(arguments, i));
  return texts;
}

// Compiles the stamp of that name, or gives the one compiled before.
StampScriptInterface* Compiled(const std::string& requested) {
  StampCaches& caches = Caches();
  // Only the cache key is lower-cased; the file is looked up in the case that was asked for.
  const std::string key = LowerCase(requested);
  auto known = caches.byName.find(key);
  if (known != caches.byName.end() && known->second != 0) {
    auto cached = caches.byHash.find(known->second);
    if (cached != caches.byHash.end()) return cached->second.get();
  }
  const std::string file = StripExtension(requested);
  if (!CheckScriptPathName(file, "stamp script")) return nullptr;
  const std::string text = LoadTextAsset("stamps/" + file + ".mc");
  // Without its file a stamp has no entry to call; running it would end the game.
  if (text.empty()) {
    Log("ERROR: stamp '" + file + "' not found!");
    return nullptr;
  }
  Ref<StampScriptInterface> script(new StampScriptInterface());
  script->name = requested;
  // The call is appended so that running the program enters the stamp's initialize function. It is
  // part of the hashed text too.
  script->source = text + "initialize();";
  script->hash = ScriptHash(script->source);
  if (!script->Compile() || !script->program) return nullptr;
  // Entered only after a successful compile, so a stamp that failed is read and compiled anew the
  // next time it is asked for.
  caches.byName[key] = script->hash;
  caches.byHash[script->hash] = script;
  script->program->DefineDelegate("registerroom", Ref<IVMDelegate>(RoomDelegate::GetInstance()));
  return script.get();
}
}  // namespace

// Placements and conditions are parallel lists: ApplyStamp pairs them by index, so every addition
// must push to both.
void RoomRule::AddMarker(const std::string& markerName, const std::vector<std::string>& placementConditions) {
  placements.push_back(kMarkerPrefix + markerName);
  conditions.push_back(placementConditions);
}

void RoomRule::AddCreature(const DishEngine* dish, const std::string& creatureName, bool egg,
                           const std::vector<std::string>& placementConditions) {
  const PlayMode* game = dish != nullptr ? dish->Objects().gameWindow : nullptr;
  const bool levelLoaded = game != nullptr && game->level != nullptr;
  // Leaves both lists untouched when refused. A rule without placements can still be drawn in
  // RunRules, but places nothing and spends no use.
  if (!levelLoaded || creatureName.empty()) return;
  placements.push_back((egg ? kEggPrefix : kCreaturePrefix) + creatureName);
  conditions.push_back(placementConditions);
}

void RoomRule::AddTile(const std::string& batch, const std::vector<std::string>& placementConditions) {
  placements.push_back(batch);
  conditions.push_back(placementConditions);
}

void StampScriptInterface::Load(RoomGenerator& description, DishEngine& dish, const std::string& name) {
  ScriptVM::Instance();
  StampScriptInterface* script = Compiled(name);
  if (script == nullptr) return;
  // A nested run of the same interface would clear the fields of the outer one.
  if (script->running) {
    Log("ERROR: stamp '" + name + "' is already running; not included again");
    return;
  }
  // Holds the script for the whole run, even if ClearStampScripts empties the cache meanwhile.
  Ref<StampScriptInterface> keep(script);
  script->tileset = nullptr;
  script->rules.clear();
  script->group.reset();
  script->description = &description;
  script->dish = &dish;
  script->running = true;
  // All stamp programs are given this one delegate instance, so it must be pointed at this stamp
  // before the program starts.
  RoomDelegate::GetInstance()->current = Ref<ScriptInterface>(script);
  RunScriptProgram(*script, "stamp");
  script->running = false;
  script->tileset = nullptr;
  script->rules.clear();
  script->group.reset();
  // With these null, a nextgroup or include call arriving outside a run does nothing.
  script->description = nullptr;
  script->dish = nullptr;
}

// Placement calls add to the rule made last. One rule may fill several entries, but they share the
// same object, so changing the last entry changes them all.
RoomRule* StampScriptInterface::CurrentRule(const std::string& call) {
  if (rules.empty()) {
    Log("ERROR: " + call + " in stamp '" + name + "' has no rule to add to; call room.nextrule first");
    return nullptr;
  }
  return rules.back().get();
}

Ref<VMValue> StampScriptInterface::Call(VMScope&, const std::string& call, const VMArgs& arguments) {
  if (call == "nextgroup") {
    CheckArgumentCount("room.nextgroup", arguments, 1, -1);
    // Every new group starts without a limit, so a script has to set grouplimit after nextgroup,
    // not before.
    grouplimit = -1;
    if (description == nullptr) return Ref<VMValue>();
    std::vector<VoronoiPolygon*> cells = description->cells;
    for (const std::string& condition : TextsFrom(arguments, 0)) {
      // Conditions apply in order, each to the result of the one before, so "floor" followed by
      // "single" picks one floor cell. No used list exists yet, so "untouched" lets all cells
      // through here.
      cells = FilterTilesByRule(cells, nullptr, condition);
      if (cells.empty()) break;
    }
    // Set even when no cell is left: RunRules reports a missing group as an error but accepts an
    // empty one.
    group = std::move(cells);
  } else if (call == "nextrule") {
    CheckArgumentCount("room.nextrule", arguments, 1, 2);
    auto rule = std::make_shared<RoomRule>();
    // Without a second argument the rule has -1 uses, which ApplyStamp does not count down.
    rule->SetUses(arguments.size() > 1 ? ToIntChecked(RawNumber(arguments, 1)) : -1);
    const float weight = RawNumber(arguments, 0);
    // Weight is the number of entries pointing to the same rule: weight 3 beside another rule of
    // weight 1 is drawn 3 times in 4 on average. A fraction rounds up, so 2.5 makes 3 entries, and
    // all entries share one count of uses.
    for (int n = 0; n < RoomRule::kMaxEntries && static_cast<float>(n) < weight; ++n) rules.push_back(rule);
    if (weight > RoomRule::kMaxEntries)
      Log("ERROR: room.nextrule weight " + std::to_string(weight) + " cut to " + std::to_string(RoomRule::kMaxEntries));
  } else if (call == "tile" || call == "marker" || call == "creature" || call == "egg") {
    CheckArgumentCount("room." + call, arguments, 1, -1);
    RoomRule* rule = CurrentRule("room." + call);
    if (rule == nullptr) return Ref<VMValue>();
    const std::string target = RawText(arguments, 0);
    const std::vector<std::string> conditions = TextsFrom(arguments, 1);
    if (call == "tile") rule->AddTile(target, conditions);
    if (call == "marker") rule->AddMarker(target, conditions);
    if (call == "creature") rule->AddCreature(dish, target, false, conditions);
    if (call == "egg") rule->AddCreature(dish, target, true, conditions);
  } else if (call == "run_rules") {
    RunRules();
  } else if (call == "include") {
    CheckArgumentCount("room.include", arguments, 1, 1);
    // The nested run finishes before the including script goes on. The file extension may be given
    // or left out.
    if (description != nullptr && dish != nullptr) Load(*description, *dish, StripExtension(RawText(arguments, 0)));
  } else {
    Log("===== ERROR: No context for calling '" + call + "' found in internal object");
  }
  return Ref<VMValue>();
}

Ref<VMValue> StampScriptInterface::Get(VMScope&, const std::string& property) {
  // RunRules counts this same field down, so a script reading it after run_rules sees what is
  // left.
  if (property == "grouplimit") return VMValue::FromNumber(static_cast<float>(grouplimit));
  if (property == "tileset") return VMValue::FromString(tileset != nullptr ? tileset->name : "");
  Log("===== ERROR: No context for getting '" + property + "' found in internal stamp object");
  return Ref<VMValue>();
}

void StampScriptInterface::Set(VMScope&, const std::string& property, const Ref<VMValue>& value) {
  if (property == "tileset") {
    tileset = FindTileset(LowerCase(RawText(value.get())));
  } else if (property == "grouplimit") {
    grouplimit = ToIntChecked(RawNumber(value.get()));
  } else {
    Log("===== ERROR: No context for setting '" + property + "' found in internal stamp object");
  }
}

void StampScriptInterface::RunRules() {
  if (!group || !running) {
    Log("ERROR: tried to run null poly/rule set for room!");
    return;
  }
  // The loop walks its own copy, so it does not depend on the group staying unchanged while things
  // are placed.
  const std::vector<VoronoiPolygon*> cells = *group;
  if (!cells.empty() && !rules.empty()) {
    for (VoronoiPolygon* cell : cells) {
      // Counted afresh for each cell because ApplyStamp can remove a used-up rule. With 4 entries
      // a draw of 0.6 gives 2.4 and so index 2; the min keeps a draw that comes out as 4 at index
      // 3.
      const int count = static_cast<int>(rules.size());
      const int index = std::min(count - 1, ToIntChecked(GameRandom::Next() * static_cast<float>(count)));
      ApplyStamp(rules[static_cast<size_t>(index)], cell);
      if (rules.empty()) break;
      // The limit counts cells handled, whether or not anything was placed on them: a limit of 2
      // stops after the second cell. Zero or less means no limit.
      if (grouplimit > 0 && --grouplimit == 0) break;
    }
  }
  // Group and rules serve one run_rules call. A second call without a new nextgroup finds an empty
  // group and places nothing.
  group->clear();
  rules.clear();
}

// The rule is taken by value on purpose: a reference into the rules list would be disturbed by the
// erase at the end, which compares against it while shifting entries.
void StampScriptInterface::ApplyStamp(std::shared_ptr<RoomRule> rule, VoronoiPolygon* cell) {
  bool placed = false;
  for (size_t k = 0; k < rule->placements.size(); ++k) {
    // Each placement starts again from the drawn cell, and its conditions may move it to other
    // cells or to several. The rule's used cells grow as tiles are placed, so "untouched" on a
    // later placement already excludes the tiles of an earlier one.
    std::vector<VoronoiPolygon*> candidates{cell};
    for (const std::string& condition : rule->conditions[k])
      candidates = FilterTilesByRule(candidates, &rule->usedCells, condition);
    for (VoronoiPolygon* candidate : candidates) PlaceOn(rule->placements[k], candidate, *rule, placed);
  }
  // One use is spent per drawn cell, however many things were placed for it. When the last is
  // gone, the erase removes every weighted entry of the rule at once.
  if (placed && rule->uses > 0 && --rule->uses == 0) std::erase(rules, rule);
}

void StampScriptInterface::PlaceOn(const std::string& placement, VoronoiPolygon* cell, RoomRule& rule, bool& placed) {
  const Vector2 site = cell->site;
  if (StartsWith(placement, kCreaturePrefix) || StartsWith(placement, kEggPrefix)) {
    const bool egg = !StartsWith(placement, kCreaturePrefix);
    const std::string creature = WithoutPrefix(placement, egg ? kEggPrefix : kCreaturePrefix);
    // Only a successful placement counts toward the rule's uses.
    if (PlaceCreatureFile(*dish, creature, site, egg)) placed = true;
    return;
  }
  if (StartsWith(placement, kMarkerPrefix)) {
    // Markers leave `placed` alone, so a rule holding only markers never runs out of uses.
    if (Room* room = BuiltRoomOf(*dish)) room->SetMarker(WithoutPrefix(placement, kMarkerPrefix), site);
    return;
  }
  if (tileset == nullptr) {
    Log("ERROR: stamp '" + name + "' places tile '" + placement + "' without a tileset");
    return;
  }
  Room* room = BuiltRoomOf(*dish);
  Tile* tile = tileset->GetTile(placement, -1);
  if (tile == nullptr) unknownBatches.insert(tileset->name + "/" + placement);
  if (tile != nullptr && room != nullptr) tile->Spawn(*dish, *room, site);
  // Reached also when the batch is unknown or no room is built: the cell then still counts as used
  // and the rule still spends a use.
  rule.usedCells.push_back(cell);
  placed = true;
}

// Stamps run in list order; one that cannot be loaded is passed over and the next still runs.
void ApplyStamps(RoomGenerator& description, DishEngine& dish) {
  for (const std::string& stamp : description.stamps) StampScriptInterface::Load(description, dish, stamp);
}

// Only looks in the cache and never compiles, so a stamp that has not been loaded gives null.
StampScriptInterface* FindStampScript(const std::string& name) {
  StampCaches& caches = Caches();
  auto known = caches.byName.find(LowerCase(name));
  if (known == caches.byName.end()) return nullptr;
  auto cached = caches.byHash.find(known->second);
  return cached == caches.byHash.end() ? nullptr : cached->second.get();
}

void ClearStampScripts() {
  StampCaches& caches = Caches();
  // Programs are disposed of while the map still holds their scripts, because a program and its
  // interface can keep each other alive once the map has let go.
  for (auto& [hash, script] : caches.byHash) script->Dispose();
  caches.byHash.clear();
  caches.byName.clear();
  // The shared delegate holds a reference of its own to the stamp run last, which would otherwise
  // outlive the cache.
  RoomDelegate::GetInstance()->current = Ref<ScriptInterface>();
}
