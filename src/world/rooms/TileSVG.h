#pragma once
#include <map>
#include <memory>
#include <string>

#include "app/files/Assets.h"
#include "world/rooms/Tile.h"

// A tile from an SVG drawing (its layers become sprites, its layer "game"
// the shape of its body when "body" is "static" or "dynamic"), or from a
// picture, which is a single sprite and never a body.
class TileSVG : public Tile {
 public:
  SvgRef svg;  // the drawing; none for picture tiles

  static std::unique_ptr<TileSVG> FromSvgFile(const std::string& path, const std::map<std::string, std::string>& props);
  static std::unique_ptr<TileSVG> Load(const std::string& path, const std::map<std::string, std::string>& props);
  // Fills sprites, body definition, filter and fixtures from the drawing.
  void BuildFromSvg(const SVG& drawing);
  // Scaled fixtures keep the mass of the unscaled shapes; a "bump" gives a
  // dynamic body a random push (the generator steps twice either way).
  b2Body* MakeBody(b2World& world, const Vector2& position, float angleRadians, float scale) override;
};
