// The level functions of the world map, the level's flags and its room.
// None of them gives the script a value.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/ScriptInterface.h"
#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/LevelWork.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// What an entry of a list or map of the level keeps.
int64_t EntryBytes(const std::string& text) { return static_cast<int64_t>(text.size()) + LevelBudget::kEntryBytes; }

// Gives a borrowed pointer, owned by the level. It is none both for a bare interface and for a
// level without a dot, so callers test the result before touching it.
LevelDot* Dot(LevelScriptInterface& script) {
  Level* level = script.level;
  return level != nullptr ? level->dot.get() : nullptr;
}

// The picture name is read and checked before anything changes, so a refused name leaves the
// current submap as it was.
void LevelSubmap(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.submap", arguments, 1, 1);
  LevelDot* dot = Dot(script);
  const std::string picture = RawText(arguments, 0);
  if (dot == nullptr || !script.TakeFileName("level.submap", picture)) return;
  // The same picture again keeps the submap (and its levels); a new one
  // reads its picture.
  if (dot->submap && dot->submap->picture == picture) return;
  // Charged only once the picture is known to differ, so naming the same picture again costs
  // nothing here. The charge comes before the old submap is replaced.
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
  // Replacing the layer also drops the level names held by the old one, so a script that changes
  // the picture has to call submap_levels again afterwards.
  dot->submap = std::make_unique<MapLayer>(script.Reads().objects);
  dot->submap->SetImage(picture);
}

// Needs a submap made by an earlier level.submap call, since the names are stored in that layer.
void LevelSetSubmapLevels(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.submap_levels", arguments, 0, -1);
  LevelDot* dot = Dot(script);
  if (dot == nullptr) return;
  if (!dot->submap) {
    Log("ERROR: need to add a submap before adding levels to that submap");
    return;
  }
  // Each call replaces the list instead of adding to it; a call without arguments leaves it empty.
  dot->submap->levels.clear();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string name = script.ResolveScriptPath(RawText(arguments, i), true);
    // A name that fails the check is skipped alone: of three names with a bad second one, the
    // first and third are kept, in order.
    if (script.CheckPathName(name, "submap level")) dot->submap->levels.push_back(name);
  }
}

// The dot's flags are only ever set here, never cleared.
template <bool LevelDotInfo::*flag>
void SetDotFlag(LevelScriptInterface& script, const VMArgs&) {
  // The flag is a template argument, so each flag gets its own plain function that fits the table
  // below. Without a dot nothing happens.
  if (LevelDot* dot = Dot(script)) dot->info.*flag = true;
}

// A level the win unlocks, once however often it is named: the unlocks are
// searched and applied at the win, or at the game's end.
void AddUnlock(LevelScriptInterface& script, LevelDot& dot, const std::string& name, const char* call) {
  std::vector<std::string>& unlocks = dot.unlockOnWin;
  // The search below is linear, so its price is the present length: with 3 unlocks kept it pays
  // for 3 elements, with none for 0.
  PayLevelElements(static_cast<int64_t>(unlocks.size()));
  if (std::find(unlocks.begin(), unlocks.end(), name) != unlocks.end()) return;
  // Tested after the duplicate search, so naming a kept level again is no refusal even when the
  // list is full. A name of exactly kMostTextBytes still passes.
  if (name.size() > LevelBudget::kMostTextBytes || unlocks.size() >= LevelBudget::kMostUnlocks) {
    script.SayRefusalOnce("ERROR: " + std::string(call) + " refused: a level may unlock " +
                          std::to_string(LevelBudget::kMostUnlocks) + " levels, each named in at most " +
                          std::to_string(LevelBudget::kMostTextBytes) + " bytes");
    return;
  }
  // Keep is asked last, so duplicates and refused names are never counted against what the level
  // keeps.
  if (script.Keep(call, EntryBytes(name))) unlocks.push_back(name);
}

void LevelUnlockOnWin(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.unlock_on_win", arguments, 1, -1);
  if (LevelDot* dot = Dot(script)) AddUnlock(script, *dot, RawText(arguments, 0), "level.unlock_on_win");
}

// The next level is also an unlock. The single slot is overwritten while the unlocks add up: "a"
// and then "b", both accepted, leave "b" as next level and both names in the unlocks.
void LevelNextLevel(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.next_level", arguments, 1, -1);
  LevelDot* dot = Dot(script);
  const std::string name = RawText(arguments, 0);
  if (dot == nullptr || !script.KeepInSlot("level.next_level", "next_level", static_cast<int64_t>(name.size()))) return;
  dot->info.nextLevel = name;
  AddUnlock(script, *dot, name, "level.next_level");
}

void LevelHidePatternWindow(LevelScriptInterface& script, const VMArgs&) {
  if (LevelHost* host = LevelGameHost(script, "hide_pattern_window")) host->HidePatternWindow();
}

void LevelSetCompleteMessage(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_complete_message", arguments, 1, -1);
  const std::string text = RawText(arguments, 0);
  // The order matters: a text refused by the first check never reaches the slot's accounting.
  if (!script.TakeShownText("level.set_complete_message", text) ||
      !script.KeepInSlot("level.set_complete_message", "complete_message", static_cast<int64_t>(text.size())))
    return;
  if (Level* level = script.level) level->raceEnd.SetMessage(text);
}

template <bool on>
void SetLevelFlag(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount(on ? "level.enable" : "level.disable", arguments, 1, -1);
  Level* level = script.level;
  if (level == nullptr) return;
  const std::string flag = RawText(arguments, 0);
  // A flag that exists is just switched, without the limit or Keep, so scripts can go on toggling
  // their flags once the level has its full number of them.
  auto found = level->flags.find(flag);
  if (found != level->flags.end()) {
    found->second = on;
  } else if (level->flags.size() >= LevelBudget::kMostFlags) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' has " + std::to_string(LevelBudget::kMostFlags) +
                          " flags, the most a level may; it makes no more");
  } else if (script.Keep(on ? "level.enable" : "level.disable", EntryBytes(flag))) {
    // Disabling an unknown flag also creates it, with the value false, and so uses up one of the
    // level's flags.
    level->flags.emplace(flag, on);
  }
}

void LevelLoadRoom(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.load_room", arguments, 1, 1);
  DishEngine* dish = LevelGameDish(script, "load_room");
  if (dish == nullptr) return;
  // The extension is stripped and put back, so "kitchen" and "kitchen.json" name the same file.
  const std::string file = script.ResolveScriptPath(StripExtension(RawText(arguments, 0)) + ".json", false);
  if (!script.CheckPathName(file, "room file")) return;
  if (script.roomsLoaded >= LevelBudget::kMostRoomLoads) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' has built " +
                          std::to_string(LevelBudget::kMostRoomLoads) +
                          " rooms, the most a level may; it builds no more");
    return;
  }
  // The room pays for its file and the bytes of its text, and for each
  // creature file it places, before the work.
  const std::string path = LevelScriptPath(file);
  const std::optional<std::string> text = script.ReadPaidLevelFile(path);
  if (!text) return;
  // A missing file has been reported as an empty text, a broken one by the reader.
  std::unique_ptr<RoomGenerator> description = RoomGenerator::FromJsonText(*text, path);
  if (description) {
    // Paid by the number of creatures described, before any is built: 3 creatures cost three file
    // reads.
    ScriptLimits::ChargeStatements(static_cast<int64_t>(description->creatures.size()) *
                                   LevelBudget::kStatementsPerFileRead);
    // Only a description that parsed counts towards the limit; a missing or broken file uses up no
    // room load.
    ++script.roomsLoaded;
    LevelHost* host = script.Reads().host;
    // The new room is built before KeepRoom runs, so the room kept before still exists during the
    // build. Ownership then passes to the host.
    host->KeepRoom(BuildRoom(*description, *dish, true, host->LevelRoomServices()));
  }
  // Reached even when the description could not be parsed, but not after the early returns above.
  script.parallax = Vector2(1.0f, 1.0f);
}

void LevelAddRoomStamp(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_room_type", arguments, 1, 2);
  const std::string name = RawText(arguments, 0);
  // One copy unless a second argument gives the count; zero or a negative count adds none.
  const int count = arguments.size() == 2 ? ToIntChecked(RawNumber(arguments, 1)) : 1;
  Log(" adding room stamp " + ShownInLog(name) + " : " + std::to_string(count));
  std::vector<std::string>& stamps = script.roomStamps;
  // Stops at whichever comes first, the count or the full list: asking for 5 with space for 2 adds
  // 2. The log line above shows the number asked for.
  for (int i = 0; i < count && stamps.size() < LevelBudget::kMostRoomStamps; ++i) {
    // Each copy is accounted for singly, so a refusal midway keeps the copies already added.
    if (!script.Keep("level.add_room_stamp", EntryBytes(name))) break;
    stamps.push_back(name);
  }
}

// Each is handed the interface whose call it serves.
using MapFunction = void (*)(LevelScriptInterface& script, const VMArgs&);

// The keys are the names without the "level." prefix. The table is built on the first call and
// shared by all later ones, so it must hold nothing that belongs to one script.
const std::map<std::string, MapFunction>& MapFunctions() {
  static const std::map<std::string, MapFunction> functions = {
      {"submap", LevelSubmap},
      {"submap_levels", LevelSetSubmapLevels},
      {"start_locked", SetDotFlag<&LevelDotInfo::startLocked>},
      {"start_highlight", SetDotFlag<&LevelDotInfo::startHighlight>},
      {"unlock_on_win", LevelUnlockOnWin},
      {"next_level", LevelNextLevel},
      {"scenic", SetDotFlag<&LevelDotInfo::scenic>},
      {"zooms_out", SetDotFlag<&LevelDotInfo::zoomsOut>},
      {"hide_pattern_window", LevelHidePatternWindow},
      {"set_complete_message", LevelSetCompleteMessage},
      {"disable", SetLevelFlag<false>},
      {"enable", SetLevelFlag<true>},
      {"load_room", LevelLoadRoom},
      {"add_room_stamp", LevelAddRoomStamp},
  };
  return functions;
}

}  // namespace

// An unknown name does nothing and returns the same empty value as a known one, so the caller
// can't tell the two apart by the result.
Ref<VMValue> CallLevelMapBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments) {
  auto found = MapFunctions().find(name);
  if (found != MapFunctions().end()) found->second(script, arguments);
  return {};
}
