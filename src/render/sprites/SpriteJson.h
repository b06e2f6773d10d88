#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "render/sprites/ZelSprite.h"

class b2Body;

// Sprites and sprite trees as JSON objects (ZelSprite::ToJson writes one).
// Readers take either JSON flavour; the writers give the ordered one, so
// the keys keep the order they are written in.

// One object per sprite, in list order; a null sprite prints
// "ERROR : trying to save null sprite" and writes nothing.
nlohmann::ordered_json SpritesToJson(const std::vector<const ZelSprite*>& sprites);
nlohmann::ordered_json SpritesToJson(const std::vector<std::unique_ptr<ZelSprite>>& sprites);

// One sprite with its tree. With a body, "fixid" picks the fixture (counted
// from the head of the body's fixture list) that a poly or circle follows.
// nullptr for something that is no sprite object or has a "type" outside 0..4.
std::unique_ptr<ZelSprite> SpriteFromJson(const nlohmann::ordered_json& object, b2Body* body = nullptr);
std::unique_ptr<ZelSprite> SpriteFromJson(const nlohmann::json& object, b2Body* body = nullptr);

// One sprite per element, in order, each read with the same body; elements
// that give no sprite are skipped. Anything but an array gives an empty list.
std::vector<std::unique_ptr<ZelSprite>> SpritesFromJson(const nlohmann::ordered_json& array, b2Body* body = nullptr);
std::vector<std::unique_ptr<ZelSprite>> SpritesFromJson(const nlohmann::json& array, b2Body* body = nullptr);

// Reads the array with no body and makes every sprite after the first a
// child of the first; returns the first, or nullptr for none.
std::unique_ptr<ZelSprite> LoadSpriteGroup(const nlohmann::ordered_json& array);
