/*
 * Turns sprite trees into JSON and back. Writing goes down from a sprite: the shared fields first,
 * then those of its kind through WriteJson, then behaviour names, then the children by recursion.
 * Reading picks a factory by "type", lays the shared fields over what it built, and adds
 * behaviours and children. The children go through SpritesFromJson, which calls SpriteFromJson for
 * each element, so both directions follow the tree to its full depth.
 */
#include "render/sprites/SpriteJson.h"

#include <box2d/b2_body.h>

#include <algorithm>

#include "platform/ConsolePrint.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/TextSprite.h"

// Behaviours are saved by name alone, without their speed or current phase. A full alpha, an empty
// behaviour list and an empty child list are left out, and the reader's defaults stand for them.
nlohmann::ordered_json ZelSprite::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["r"] = JsonDecimal(4, color.rgb.x);
  j["g"] = JsonDecimal(4, color.rgb.y);
  j["b"] = JsonDecimal(4, color.rgb.z);
  if (color.alpha < 1) j["a"] = JsonDecimal(4, color.alpha);
  // The attached layer's name wins over the stored one, which counts only while the sprite has no
  // layer.
  j["layer"] = layer != nullptr ? layer->name : layerName;
  j["x"] = JsonDecimal(4, x);
  j["y"] = JsonDecimal(4, y);
  j["rot"] = JsonDecimal(4, rotation);
  j["scale"] = 1;
  j["type"] = kind_;
  WriteJson(j);
  if (!behaviors_.empty()) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const auto& b : behaviors_) names.push_back(b->name);
    j["behav"] = std::move(names);
  }
  if (!children_.empty()) {
    nlohmann::ordered_json cld = nlohmann::ordered_json::array();
    for (const auto& c : children_) cld.push_back(c->ToJson());
    j["cld"] = std::move(cld);
  }
  return j;
}

nlohmann::ordered_json SpritesToJson(const std::vector<const ZelSprite*>& sprites) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ZelSprite* s : sprites) {
    if (s == nullptr) {
      ConsolePrint("ERROR : trying to save null sprite");
      continue;
    }
    out.push_back(s->ToJson());
  }
  return out;
}

// Borrows the pointers for the call, so the null check stays in the other overload.
nlohmann::ordered_json SpritesToJson(const std::vector<std::unique_ptr<ZelSprite>>& sprites) {
  std::vector<const ZelSprite*> raw;
  raw.reserve(sprites.size());
  for (const auto& s : sprites) raw.push_back(s.get());
  return SpritesToJson(raw);
}

namespace {

// "layer": a comma-separated list names one layer chosen at random.
std::string ChooseLayer(const std::string& text) {
  // Text without a comma returns here, before a random number is drawn.
  if (text.find(',') == std::string::npos) return text;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Empty pieces count too: "a,,b" gives three parts, and the middle one can be picked.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // With two parts, a draw of 0.6 gives 1.2, cut to index 1. The min below keeps the index in
  // range should the draw be 1.
  const size_t pick = static_cast<size_t>(GameRandom::Next() * static_cast<float>(parts.size()));
  return parts[std::min(pick, parts.size() - 1)];
}

}  // namespace

std::unique_ptr<ZelSprite> SpriteFromJson(const nlohmann::ordered_json& object, b2Body* body) {
  if (!object.is_object()) return nullptr;
  const int fixid = Json::GetInt(object, "fixid", -1);
  b2Fixture* fixture = body != nullptr ? FixtureAt(body, fixid) : nullptr;

  std::unique_ptr<ZelSprite> sprite;
  // A missing "type" counts as a poly. The shared fields are set after the factory returns, so
  // they replace whatever it put in them.
  switch (Json::GetInt(object, "type", SpriteKind::Poly)) {
    case SpriteKind::Poly: sprite = PolySpriteFromJson(object, fixture); break;
    case SpriteKind::Circle: sprite = CircleSpriteFromJson(object, fixture); break;
    case SpriteKind::Line: sprite = LineSpriteFromJson(object); break;
    case SpriteKind::Graphic: sprite = GraphicSpriteFromJson(object); break;
    case SpriteKind::Text: sprite = TextSpriteFromJson(object); break;
    default: return nullptr;  // nothing to build from
  }

  sprite->layerName = ChooseLayer(Json::GetString(object, "layer"));
  sprite->y = Json::GetFloat(object, "y", 0);
  sprite->x = Json::GetFloat(object, "x", 0);
  sprite->rotation = Json::GetFloat(object, "rot", 0);
  sprite->scale = Json::GetFloat(object, "scale", 1);
  // Colour parts are clamped, so 1.5 becomes 1; alpha is taken as it stands.
  sprite->color.rgb.z = std::clamp(Json::GetFloat(object, "b", 0), 0.0f, 1.0f);
  sprite->color.rgb.y = std::clamp(Json::GetFloat(object, "g", 0), 0.0f, 1.0f);
  sprite->color.rgb.x = std::clamp(Json::GetFloat(object, "r", 0), 0.0f, 1.0f);
  sprite->color.alpha = Json::GetFloat(object, "a", 1);

  if (const auto* names = Json::GetArray(object, "behav")) {
    std::vector<std::string> behaviors;
    for (const auto& n : *names) {
      if (n.is_string()) behaviors.push_back(n.get<std::string>());
    }
    sprite->SetBehaviorNames(std::move(behaviors));
  }
  auto children = object.find("children");
  // "cld", the key ToJson writes, is looked up only when "children" is missing or no array; the
  // two lists are not merged.
  if (children == object.end() || !children->is_array()) children = object.find("cld");
  if (children != object.end() && children->is_array()) {
    // Children are read without a body, so a "fixid" inside a child picks no fixture.
    for (auto& child : SpritesFromJson(*children, nullptr)) sprite->AddChild(std::move(child));
  }
  return sprite;
}

// Copies the whole tree into the ordered flavour once; the recursion then stays in the ordered
// overloads.
std::unique_ptr<ZelSprite> SpriteFromJson(const nlohmann::json& object, b2Body* body) {
  return SpriteFromJson(nlohmann::ordered_json(object), body);
}

std::vector<std::unique_ptr<ZelSprite>> SpritesFromJson(const nlohmann::ordered_json& array, b2Body* body) {
  std::vector<std::unique_ptr<ZelSprite>> out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  for (const auto& element : array) {
    if (auto sprite = SpriteFromJson(element, body)) out.push_back(std::move(sprite));
  }
  return out;
}

std::vector<std::unique_ptr<ZelSprite>> SpritesFromJson(const nlohmann::json& array, b2Body* body) {
  return SpritesFromJson(nlohmann::ordered_json(array), body);
}

std::unique_ptr<ZelSprite> LoadSpriteGroup(const nlohmann::ordered_json& array) {
  auto sprites = SpritesFromJson(array, nullptr);
  if (sprites.empty()) return nullptr;
  std::unique_ptr<ZelSprite> first = std::move(sprites.front());
  // Slot 0 is empty after the move, hence the start at 1. If the first element gave no sprite, the
  // next that did is the parent: from a bad element, A and B, A gets B, placed after the children
  // A already read for itself.
  for (size_t i = 1; i < sprites.size(); ++i) first->AddChild(std::move(sprites[i]));
  return first;
}
