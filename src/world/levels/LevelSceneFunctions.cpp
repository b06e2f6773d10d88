// The level functions that dress the room: background art, markers,
// beacons, the start, creatures and eggs, and what the camera follows.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/files/Assets.h"
#include "app/GameMode.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/ScriptInterface.h"
#include "body/limbs/BranchPhysics.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "platform/data/Numbers.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/SpritesFromSvg.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"
#include "world/CreatureFiles.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelCreatureDocument.h"
#include "world/levels/LevelWork.h"
#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"

namespace {

// The named marker of the dish's room; (0, 0), logged, when it has none.
Vector2 MarkerOf(DishEngine& dish, const std::string& name) {
  if (Room* room = BuiltRoomOf(dish)) return room->GetMarker(name);
  Log("Failed to find marker '" + ShownInLog(name) + "'");
  return Vector2();
}

// The draw layer of that name, made behind the room when the canvas has
// none: at the world's scale, so that the art lines up with the room (at a
// scale of 1 it shrank to a speck), deeper layers scaled up and moving with
// the current parallax.
DrawLayer* BackgroundLayer(LevelScriptInterface& script, ZelCanvas& canvas, const std::string& name, int depth) {
  if (DrawLayer* found = canvas.FindLayer(name)) return found;
  DrawLayer* layer = canvas.AddLayer(name, depth, true, kWorldLayerScale);
  layer->depthFactor = std::max(-static_cast<float>(depth), 0.1f);
  layer->SetParallax(script.parallax.x, script.parallax.y);
  layer->SetZoom(script.parallaxZoom);
  return layer;
}

Ref<VMValue> LevelAddLayer(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_layer", arguments, 2, 5);
  const std::string file = RawText(arguments, 0);
  const bool png = file.ends_with(".png");
  const size_t k = png ? 0 : 1;
  const std::string svgLayer = png ? std::string() : RawText(arguments, 1);
  const int depth = ToIntChecked(RawNumber(arguments, 1 + k));
  Vector2 offset;
  if (arguments.size() >= 4 + k) offset = Vector2(RawNumber(arguments, 2 + k), RawNumber(arguments, 3 + k));
  const float scale = arguments.size() >= 5 + k ? RawNumber(arguments, 4 + k) : 1.0f;

  DishEngine* dish = LevelGameDish(script, "add_layer");
  if (dish == nullptr) return {};
  std::string path = script.ResolveScriptPath(file, false);
  if (path.compare(0, 7, "levels/") != 0) path = "levels/" + path;
  if (!script.CheckPathName(path, "layer art")) return {};
  // Each layer is drawn every frame for as long as the level lives.
  if (script.layersAdded >= LevelBudget::kMostLayers) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' has added " +
                          std::to_string(LevelBudget::kMostLayers) + " layers of art, the most a level may");
    return {};
  }
  ++script.layersAdded;
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerLayer);

  // Art comes from the game data only: LoadImageAsset and LoadSvgAsset read there.
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  if (png) {
    sprites.push_back(GraphicSprite::New(path, false));
  } else {
    for (auto& sprite : SpritesFromSvg(LoadSvgAsset(path, 0.5f, 0.5f).get(), scale, svgLayer))
      sprites.push_back(std::move(sprite));
  }
  const std::string layerName = svgLayer.empty() ? LowerCase(path) : svgLayer;
  Room* room = BuiltRoomOf(*dish);
  const auto count = static_cast<int64_t>(sprites.size());
  ScriptLimits::ChargeElements(count);
  if (room != nullptr && !script.Keep("level.add_layer", count * LevelBudget::kSpriteBytes)) return {};
  for (auto& sprite : sprites) {
    sprite->SetPositionFromVector(offset);
    if (dish->canvas != nullptr) {
      DrawLayer* layer = BackgroundLayer(script, *dish->canvas, layerName, depth);
      sprite->SetScale(layer->depthFactor * scale);
      sprite->layerName.clear();
      sprite->layer = layer;
    }
    if (room == nullptr) {
      Log("ERROR: must load a room before adding background layers.");
    } else if (sprite->layer != nullptr) {
      room->AddSprite(std::move(sprite), false);
    }
  }
  return {};
}

Ref<VMValue> LevelSetParallax(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_parallax", arguments, 2, 2);
  script.parallax = Vector2(RawNumber(arguments, 0), RawNumber(arguments, 1));
  return {};
}

Ref<VMValue> LevelSetParallaxZoom(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_parallax_zoom", arguments, 1, 1);
  script.parallaxZoom = RawNumber(arguments, 0);
  return {};
}

Ref<VMValue> LevelSetStart(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_start", arguments, 1, 2);
  Level* level = script.level;
  if (level == nullptr) return {};
  if (arguments.size() == 1) {
    const std::string marker = RawText(arguments, 0);
    if (!script.KeepInSlot("level.set_start", "start", static_cast<int64_t>(marker.size()))) return {};
    level->startMarker = marker;
  } else {
    level->SetStartPosition(Vector2(RawNumber(arguments, 0) * kCellPixels, RawNumber(arguments, 1) * kCellPixels));
  }
  return {};
}

Ref<VMValue> LevelAddMarker(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_marker", arguments, 3, 3);
  const std::string name = RawText(arguments, 0);
  const Vector2 at(RawNumber(arguments, 1), RawNumber(arguments, 2));
  if (name.empty()) return {};
  DishEngine* dish = LevelGameDish(script, "add_marker");
  Room* room = dish != nullptr ? BuiltRoomOf(*dish) : nullptr;
  if (dish == nullptr || ErrorIf(room == nullptr, "could not make marker; there are no rooms!")) return {};
  if (room->markers.count(name) == 0) {
    if (script.markersAdded >= LevelBudget::kMostMarkers) {
      script.SayRefusalOnce("ERROR: the level '" + script.name + "' has added " +
                            std::to_string(LevelBudget::kMostMarkers) + " markers, the most a level may");
      return {};
    }
    if (!script.Keep("level.add_marker", static_cast<int64_t>(name.size()) + LevelBudget::kEntryBytes)) return {};
    ++script.markersAdded;
  }
  Log("manually adding marker " + ShownInLog(name) + " at tiles " + at.ToString(false));
  room->SetMarker(name, at.ScaledCopy(kCellPixels));
  return {};
}

Ref<VMValue> LevelAddBeacon(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_beacon", arguments, 1, 3);
  DishEngine* dish = LevelGameDish(script, "add_beacon");
  Level* level = script.level;
  if (dish == nullptr || level == nullptr) return {};
  const std::string name = RawText(arguments, 0);
  // Every lookup of a beacon compares its name.
  if (name.size() > LevelBudget::kMostBeaconNameBytes) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' named a beacon in " + std::to_string(name.size()) +
                          " bytes; a beacon's name has at most " + std::to_string(LevelBudget::kMostBeaconNameBytes));
    return {};
  }
  // Each beacon is drawn and updated every frame for as long as the level lives.
  if (script.beaconsAdded >= LevelBudget::kMostBeacons) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' has raised " +
                          std::to_string(LevelBudget::kMostBeacons) + " beacons, the most a level may");
    return {};
  }
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerBeacon);
  if (!script.Keep("level.add_beacon", LevelBudget::kBeaconBytes + static_cast<int64_t>(name.size()))) return {};
  ++script.beaconsAdded;
  Vector2 at;
  if (arguments.size() == 1) at = MarkerOf(*dish, name);
  if (arguments.size() == 3) at = Vector2(RawNumber(arguments, 1), RawNumber(arguments, 2));
  level->AddBeacon(name, at);
  return {};
}

// What add_creature's tags ask for.
struct CreatureTags {
  bool egg = false;
  bool json = false;
  bool player = false;
  Vector2 position;
};

// "pos:x,y" in pixels; anything but two parts leaves the position.
void ReadPositionTag(const std::string& rest, Vector2& position) {
  const size_t comma = rest.find(',');
  if (comma == std::string::npos || rest.find(',', comma + 1) != std::string::npos) return;
  position = Vector2(VMValueToFloat(VMValue::FromString(rest.substr(0, comma)).get()),
                     VMValueToFloat(VMValue::FromString(rest.substr(comma + 1)).get()));
}

CreatureTags ReadCreatureTags(DishEngine& dish, const VMArgs& arguments) {
  CreatureTags tags;
  if (dish.GetRoom() != nullptr) tags.position = dish.GetRoom()->Size().ScaledCopy(kCellPixels * 0.5f);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string tag = LowerCase(RawText(arguments, i));
    Log("            " + ShownInLog(tag));
    if (tag == "egg") {
      tags.egg = true;
    } else if (tag == "json") {
      tags.json = true;
    } else if (tag == "player") {
      tags.player = true;
    } else if (tag.compare(0, 4, "pos:") == 0) {
      ReadPositionTag(tag.substr(4), tags.position);
    } else {
      tags.position = MarkerOf(dish, tag);
    }
  }
  return tags;
}

// The tags say the name is the creature's JSON, not the name of its file.
bool NamesJson(const VMArgs& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i)
    if (LowerCase(RawText(arguments, i)) == "json") return true;
  return false;
}

// A level script that adds creatures in a loop that never ends would take
// all memory before its statement budget ran out; no level needs more. The
// dish's items are walked for its eggs, and paid for; a loop that keeps
// adding is refused with one line for the level.
bool LevelDishIsFull(LevelScriptInterface& script, const DishEngine& dish) {
  PayLevelElements(static_cast<int64_t>(dish.items.size()));
  size_t count = dish.creatures.size();
  for (const auto& item : dish.items) {
    if (dynamic_cast<const ItemEgg*>(item.get()) != nullptr) ++count;
  }
  if (count < LevelBudget::kMostCreatures) return false;
  script.SayRefusalOnce("ERROR: Level script tried to add more than " + std::to_string(LevelBudget::kMostCreatures) +
                        " creatures and eggs.");
  return true;
}

// Counts what an egg or creature about to be put in the dish keeps, after
// what those gone from it kept is given back.
bool KeepForDishMember(LevelScriptInterface& script, const DishEngine& dish, const std::string& call, int64_t bytes) {
  if (script.level != nullptr) script.level->GiveBackGone(dish);
  return script.Keep(call, bytes);
}

// What KeepForDishMember counted for one that was not made, given back.
Ref<VMValue> GiveBackUnmade(LevelScriptInterface& script, int64_t bytes, const Ref<VMValue>& result) {
  if (script.level != nullptr) script.level->GiveBack(bytes);
  return result;
}

Ref<VMValue> LevelAddCreature(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_creature", arguments, 2, -1);
  const std::string name = RawText(arguments, 0);
  const Ref<VMValue> none = VMValue::FromString("");
  if (ErrorIf(name.empty(), "Level script tried to add blank creature!")) return none;
  DishEngine* dish = LevelGameDish(script, "add_creature");
  if (dish == nullptr || LevelDishIsFull(script, *dish)) return none;
  // A creature found missing once is missing for the rest of the level: an
  // update that asks for it every frame, or in a loop, reads and says
  // nothing more.
  if (script.missingCreatures.count(name) > 0) return none;
  // A creature's JSON would flood the log; its tags are what tells it apart.
  const std::string shown = ShownInLog(name);
  std::string data = name;
  if (!NamesJson(arguments)) {
    std::optional<std::string> read = script.PaidRead([&name] { return ReadCreatureFile(name); });
    if (!read) return none;
    data = std::move(*read);
  }
  Log("adding creature '" + shown + "' with tags:");
  const CreatureTags tags = ReadCreatureTags(*dish, arguments);
  if (data.empty() && !tags.json && script.missingCreatures.size() < LevelBudget::kMostMissingCreatures) {
    script.missingCreatures.insert(name);
  }
  if (ErrorIf(data.empty(), "Could not retrieve json data for level-made creature.")) return none;

  // Held to what a creature may hold before anything is built or kept,
  // and what the egg or the creature keeps counts for the level while it
  // stays in the dish.
  LevelCreatureSize size;
  std::optional<nlohmann::ordered_json> document =
      tags.egg ? ReadLevelEggDocument(data, &size) : ReadLevelCreatureDocument(data, "the level's creature", &size);
  if (!document || !KeepForDishMember(script, *dish, "level.add_creature", size.bytes)) return none;
  int id = 0;
  if (tags.egg) {
    ItemEgg* egg = ItemEgg::Spawn(*dish, tags.position, std::move(*document), tags.player);
    if (egg == nullptr) return GiveBackUnmade(script, size.bytes, none);
    if (!tags.json) egg->creatureName = name;
    id = egg->id;
  } else {
    std::unique_ptr<Creature> made = ReadUntrustedCreature(*dish, *document);
    if (!made) return GiveBackUnmade(script, size.bytes, none);
    if (!tags.json) made->name = name;
    made->SetPosition(tags.position, 0.0f);
    id = made->id;
    Creature* creature = made.get();
    dish->AddCreature(std::move(made));
    if (tags.player) script.Reads().host->SetPlayerCreature(creature);
  }
  if (tags.player && script.level != nullptr) {
    script.level->SetStartPosition(tags.position);
  }
  if (script.level != nullptr) script.level->KeepWhileInDish(id, size.bytes);
  Log("Created creature with ID " + std::to_string(id));
  return VMValue::FromString(std::to_string(id));
}

Ref<VMValue> LevelAddContestantCreature(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_contestant_creature", arguments, 2, 2);
  const int index = ToIntChecked(VMValueToFloat(arguments[0].get()));
  const std::string marker = VMValueToString(arguments[1].get());
  const Ref<VMValue> nothing = VMValue::FromString("0");
  DishEngine* dish = LevelGameDish(script, "add_contestant_creature");
  if (dish == nullptr || LevelDishIsFull(script, *dish)) return nothing;
  const std::string name = script.Reads().host->ContestantChoice("contestant" + std::to_string(index));
  const std::string json = script.Reads().host->ContestantChoice("contestantjson" + std::to_string(index));
  if (name.empty() || json.empty()) return nothing;
  LevelCreatureSize size;
  std::optional<nlohmann::ordered_json> document = ReadLevelEggDocument(json, &size);
  if (!document || !KeepForDishMember(script, *dish, "level.add_contestant_creature", size.bytes)) return nothing;
  ItemEgg* egg = ItemEgg::Spawn(*dish, MarkerOf(*dish, marker), std::move(*document), false);
  if (egg == nullptr) return GiveBackUnmade(script, size.bytes, nothing);
  egg->creatureName = name;
  if (script.level != nullptr) script.level->KeepWhileInDish(egg->id, size.bytes);
  return VMValue::FromString(std::to_string(egg->id));
}

Ref<VMValue> LevelCameraFollowsEverything(LevelScriptInterface& script, const VMArgs&) {
  DishEngine* dish = LevelGameDish(script, "camera_follows_everything");
  if (dish == nullptr) return {};
  // Walks every creature and item, and the camera takes each body found.
  PayLevelElements(static_cast<int64_t>(dish->creatures.size() + dish->items.size()));
  LevelWorkCounter work;
  std::vector<b2Body*> bodies;
  for (const auto& creature : dish->creatures) {
    work.Piece();
    if (creature->IsDestroyed() || creature->BranchCount() == 0) continue;
    const BranchPhysics* base = creature->BranchAt(0);
    if (base != nullptr && base->IsIntact()) bodies.push_back(base->body);
  }
  for (const auto& item : dish->items) {
    work.Piece();
    if (dynamic_cast<const ItemEgg*>(item.get()) != nullptr && item->body != nullptr) bodies.push_back(item->body);
  }
  PayLevelElements(static_cast<int64_t>(bodies.size()));
  script.Reads().host->CameraFollows(bodies);
  return {};
}

// Each is handed the interface whose call it serves.
using SceneFunction = Ref<VMValue> (*)(LevelScriptInterface& script, const VMArgs&);

const std::map<std::string, SceneFunction>& SceneFunctions() {
  static const std::map<std::string, SceneFunction> functions = {
      {"add_layer", LevelAddLayer},
      {"set_parallax", LevelSetParallax},
      {"set_parallax_zoom", LevelSetParallaxZoom},
      {"set_start", LevelSetStart},
      {"add_marker", LevelAddMarker},
      {"add_beacon", LevelAddBeacon},
      {"add_creature", LevelAddCreature},
      {"add_contestant_creature", LevelAddContestantCreature},
      {"camera_follows_everything", LevelCameraFollowsEverything},
  };
  return functions;
}

}  // namespace

Ref<VMValue> CallLevelSceneBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments) {
  auto found = SceneFunctions().find(name);
  return found != SceneFunctions().end() ? found->second(script, arguments) : Ref<VMValue>();
}
