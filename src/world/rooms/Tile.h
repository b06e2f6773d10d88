#pragma once
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "render/sprites/ZelSprite.h"

class DishEngine;
class LayerCanvas;
class Room;

// One fixture a tile's body gets: its shape in the drawing's coordinates and
// its collision filter.
struct TileFixture {
  b2PolygonShape shape;
  b2Filter filter;
};

// What a tile's drawing says about its physics: the body's definition and
// its fixtures. Tiles without it never get a body.
struct TileBodyShape {
  b2BodyDef bodyDef;                  // static or dynamic
  b2Filter filter;                    // the tile's own filter
  std::vector<TileFixture> fixtures;  // in the drawing's order
};

// One entry of a tileset: a drawing or picture and the text properties the
// tileset script gave it. A template; placing it makes fresh sprites and,
// when it has a body shape, a body.
class Tile {
 public:
  // Fixed material of every fixture a tile makes.
  static constexpr float kFriction = 0.2f;
  static constexpr float kRestitution = 0.6f;
  static constexpr float kDensity = 0.1f;

  Tile();
  virtual ~Tile();
  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;

  std::map<std::string, std::string> properties;                        // every value as text
  std::optional<TileBodyShape> bodyShape;                               // none: never a body
  std::string batchName;                                                // the tileset batch it was added to
  nlohmann::ordered_json spriteJson = nlohmann::ordered_json::array();  // its sprites, made once
  std::string fileName;                                                 // path of its art file

  // The property's text, or none.
  std::optional<std::string> Property(const std::string& key) const;
  bool HasProperty(const std::string& key) const { return properties.count(key) != 0; }
  // The leading decimal number of the property's text; 0 without one,
  // `fallback` when the key is absent.
  float NumberProperty(const std::string& key, float fallback) const;

  // Puts the sprites on the "drawlayer" layer (default "main"; an empty
  // value keeps their own, "game" turning into "main"), gives them and
  // their children the "spritebehavior", and keeps them as spriteJson.
  void SetSprites(std::vector<std::unique_ptr<ZelSprite>>& sprites);
  // A body in the world from the body shape, turned and scaled; none
  // without a body shape.
  virtual b2Body* MakeBody(b2World& world, const Vector2& position, float angleRadians, float scale);

  // Places one instance at the position (pixels): sprites and light into the
  // room, or, for a tile with a body, a body and an item in the dish that
  // carry them. Returns the instance's id (also the item's).
  int Spawn(DishEngine& dish, Room& room, const Vector2& position);
  // Fresh sprites from spriteJson, placed, turned (degrees) and scaled;
  // with a body, sprites that name a fixture follow it.
  std::vector<std::unique_ptr<ZelSprite>> MakeSprites(float rotationDegrees, const LayerCanvas* canvas,
                                                      const Vector2& point, float scale, int id, b2Body* body) const;
};

// The leading decimal number of a text ("3.9kg" is 3.9); 0 without one.
// Only the first `limit` characters are read.
double LeadingNumber(const std::string& text, size_t limit = 255);
// The leading decimal integer of a text, of its first `limit` characters.
int LeadingInteger(const std::string& text, size_t limit = 63);
