/*
 * Places one instance of a tile template. Spawn first draws the id and any random shift, turn and
 * size, then tries for a body: with one, sprites and light go into an Item handed to the dish,
 * without one they go straight into the room. MakeSprites rebuilds the sprites from the stored
 * JSON on each call, so random colours leave the template untouched. The draws come from one
 * generator, so reordering them changes what an instance gets from the same sequence.
 */
#include <cmath>

#include "app/Log.h"
#include "body/dish/DishEngine.h"
#include "geometry/Angles.h"
#include "render/LayerCanvas.h"
#include "render/LightScripts.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpriteJson.h"
#include "platform/Random.h"
#include "world/items/Item.h"
#include "world/rooms/Room.h"
#include "world/rooms/Tile.h"

namespace {

bool EndsWithPng(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0; }

// Empty pieces are kept and blanks are not trimmed: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty piece.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}
}  // namespace

int Tile::Spawn(DishEngine& dish, Room& room, const Vector2& position) {
  // A draw of 0.5 gives 54999. Ids are drawn without a check against those in use, so two
  // instances can share one.
  const int id = static_cast<int>(std::floor(GameRandom::Next() * 89999.0f + 10000.0f));
  Vector2 point = position;
  if (HasProperty("shiftposition")) {
    const float v = NumberProperty("shiftposition", 0.0f);
    // Moves each axis by up to v either way: v = 8 and a draw of 0.75 give 12 - 8 = 4 pixels. The
    // y draw comes before the x draw.
    point.y += 2.0f * v * GameRandom::Next() - v;
    point.x += 2.0f * v * GameRandom::Next() - v;
  }
  float rotation = 0.0f;
  if (Property("rotation") == "scramble") rotation = std::floor(GameRandom::Next() * 359.0f);
  float scale = NumberProperty("scale", 1.0f);
  if (HasProperty("shiftscale")) {
    const float v = NumberProperty("shiftscale", 0.0f);
    // The floor of 0.01 keeps the factor positive for a large v: v = 0.25 spans 0.75 to 1.25,
    // while v = 1.5 spans 0.01 to 2.5.
    const float low = 1.0f - v > 0.01f ? 1.0f - v : 0.01f;
    scale *= low + (v + 1.0f - low) * GameRandom::Next();
  }
  const LayerCanvas* canvas = room.services.canvas;
  std::unique_ptr<ZelLight> light;
  DrawLayer* lightLayer = nullptr;
  if (auto lightName = Property("light")) {
    light = std::make_unique<ZelLight>();
    light->SetDefaults();
    GetLightScripts().ApplyByName(*lightName, *light);
    light->id = id;
    if (canvas != nullptr) lightLayer = canvas->FindLayer(Property("lightlayer").value_or("main"));
  }
  b2Body* body = nullptr;
  // In a dish without physics, a tile with a body shape goes into the room as sprites, with no
  // error logged.
  if (bodyShape && dish.physics) {
    body = MakeBody(*dish.physics->world, point, rotation * kDegToRad, scale);
    if (body == nullptr) Log("ERROR: tile '" + fileName + "' made no body; placed without an item");
  }
  if (body != nullptr) {
    std::unique_ptr<Item> item = CreateItem(body, dish, Property("class").value_or(""));
    item->name = batchName;
    // Points into the template and copies nothing, so the tile has to outlive the item.
    item->properties = &properties;
    item->id = id;
    item->kind = ItemKindByName(Property("material").value_or(""));
    // The HasProperty checks leave the item's existing value alone when the tileset script gave
    // none.
    if (HasProperty("calories")) item->calories = NumberProperty("calories", 0.0f);
    if (HasProperty("bouyancy")) item->bouyancy = NumberProperty("bouyancy", 0.0f);
    if (HasProperty("drag")) item->drag = NumberProperty("drag", 1.0f);
    if (auto behavior = Property("behavior")) {
      for (std::string& piece : SplitAtCommas(*behavior)) item->behaviors.push_back(std::move(piece));
    }
    if (light) item->lights.push_back(std::move(light));
    item->sprites = MakeSprites(rotation, canvas, point, scale, id, body);
    // Ownership passes to the dish here, so the item has to be complete by now.
    dish.AddItem(std::move(item));
    return id;
  }
  // Without a canvas (headless tools) there is nothing to draw into.
  const bool atStart = EndsWithPng(fileName);
  if (canvas != nullptr) {
    for (auto& sprite : MakeSprites(rotation, canvas, point, scale, id, nullptr))
      room.AddSprite(std::move(sprite), atStart);
  }
  if (light) room.lights.push_back(RoomLight{std::move(light), point, lightLayer});
  return id;
}

std::vector<std::unique_ptr<ZelSprite>> Tile::MakeSprites(float rotationDegrees, const LayerCanvas* canvas,
                                                          const Vector2& point, float scale, int id,
                                                          b2Body* body) const {
  std::vector<std::unique_ptr<ZelSprite>> sprites = SpritesFromJson(spriteJson, body);
  const auto shiftColor = Property("shiftcolor");
  const auto shiftBrightness = Property("shiftbrightness");
  for (auto& sprite : sprites) {
    sprite->SetPositionFromVector(point);
    sprite->tag = id;
    sprite->SetRotation(rotationDegrees);
    // Children keep the names they were given but run no behaviour.
    LoadBehaviorsFromJson(*sprite);
    if (sprite->FixtureBound()) {
      // The body already carries the size.
      for (auto& child : sprite->Children()) child->ScaleBy(scale);
    } else {
      sprite->ScaleBy(scale);
    }
    // Each part makes its own call, so a sprite and its children can end up with different shifts.
    if (shiftColor) {
      for (ZelSprite* part : sprite->SelfAndChildren())
        part->color.RandomizeChannels(NumberProperty("shiftcolor", 0.0f));
    }
    if (shiftBrightness) {
      for (ZelSprite* part : sprite->SelfAndChildren())
        part->color.RandomizeBrightness(NumberProperty("shiftbrightness", 0.0f));
    }
    // The name must be settled before the lookup below; without a canvas the layer pointer is
    // null.
    if (sprite->layerName.empty()) sprite->layerName = "main";
    sprite->layer = canvas != nullptr ? canvas->FindLayer(sprite->layerName) : nullptr;
  }
  return sprites;
}
