/*
 * Reads a tile template's text properties and turns its newly built sprites into the JSON kept for
 * later placing. The number parsers do not reject bad text: a value without a leading number
 * counts as 0. MakeBody here is the default without physics, and a subclass overrides it to supply
 * a body.
 */
#include "world/rooms/Tile.h"

#include <cstdint>
#include <cstdlib>

#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpriteJson.h"

double LeadingNumber(const std::string& text, size_t limit) {
  const std::string head = text.substr(0, limit);
  char* end = nullptr;
  const double value = std::strtod(head.c_str(), &end);
  return end == head.c_str() ? 0.0 : value;
}

int LeadingInteger(const std::string& text, size_t limit) {
  const std::string head = text.substr(0, limit);
  char* end = nullptr;
  const long long value = std::strtoll(head.c_str(), &end, 10);
  if (end == head.c_str()) return 0;
  // Clamped, so 3000000000 becomes 2147483647 and does not wrap negative; strtoll itself saturates
  // beyond 64 bits.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

Tile::Tile() = default;

Tile::~Tile() = default;

std::optional<std::string> Tile::Property(const std::string& key) const {
  auto found = properties.find(key);
  if (found == properties.end()) return std::nullopt;
  return found->second;
}

float Tile::NumberProperty(const std::string& key, float fallback) const {
  auto value = Property(key);
  return value ? static_cast<float>(LeadingNumber(*value)) : fallback;
}

void Tile::SetSprites(std::vector<std::unique_ptr<ZelSprite>>& sprites) {
  const std::string layer = Property("drawlayer").value_or("main");
  const auto behavior = Property("spritebehavior");
  for (auto& sprite : sprites) {
    // An absent drawlayer has already become "main" here, so a sprite's own layer survives only
    // when the property is set to an empty text.
    if (!layer.empty()) {
      sprite->layerName = layer;
    } else if (sprite->layerName == "game") {
      sprite->layerName = "main";
    }
    if (behavior) {
      sprite->TryAddBehavior(SpriteBehaviorFromName(*behavior));
      for (auto& child : sprite->Children()) child->TryAddBehavior(SpriteBehaviorFromName(*behavior));
    }
  }
  // Taken last, so that the JSON holds the layers and behaviours just set.
  spriteJson = SpritesToJson(sprites);
}

b2Body* Tile::MakeBody(b2World& world, const Vector2& position, float angleRadians, float scale) {
  (void)world;
  (void)position;
  (void)angleRadians;
  (void)scale;
  return nullptr;
}
