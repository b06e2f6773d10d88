#pragma once
#include <memory>
#include <string>

#include "render/sprites/ZelSprite.h"

class Image;

// An image drawn with its handle at the sprite's origin.
class GraphicSprite : public ZelSprite {
 public:
  GraphicSprite();
  ~GraphicSprite() override;
  // A graphic sprite with the image of that path (see LoadGraphic).
  static std::unique_ptr<GraphicSprite> New(const std::string& path, bool direct);

  // Loads the image.
  void SetGraphic(const std::string& path, bool direct);
  // graphicPath = the path with its extension replaced by ".png"; with
  // `direct` the file is loaded straight, else it comes through the image
  // cache (a packed piece of that name included). The size becomes the image's; a failed load
  // of a path that is not empty prints "FAILED to LOAD SPRITE GRAPHIC '<path>'".
  void LoadGraphic(const std::string& path, bool direct);

  void DrawSelf(DrawLayer& layer) override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  std::string graphicPath;             // the image path, ending in ".png"
  std::shared_ptr<const Image> image;  // the image drawn, or none; kept alive across a cache clear
};

// A graphic sprite with the image of "gfx" (a safe name under data/;
// anything else counts as missing).
std::unique_ptr<GraphicSprite> GraphicSpriteFromJson(const nlohmann::ordered_json& object);
