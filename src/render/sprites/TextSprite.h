#pragma once
#include <memory>
#include <string>

#include "render/sprites/ZelSprite.h"

class BitmapFont;

// A line of text in a bitmap font that keeps its size in pixels whatever
// the camera zoom.
class TextSprite : public ZelSprite {
 public:
  TextSprite() : ZelSprite(SpriteKind::Text) {}
  // Stores the font name, looks the font up in the font table (loading it
  // on first use), then sets the text.
  static std::unique_ptr<TextSprite> New(const std::string& text, const std::string& fontName);

  // Stores the text and measures it.
  void SetText(const std::string& newText);
  // size = the text's width and the font's line height (the default font's
  // without a font; (0, 0) without either).
  void MeasureText();

  void DrawSelf(DrawLayer& layer) override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  std::string fontName;
  const BitmapFont* font = nullptr;  // owned by the font table
  std::string text;
  bool centered = true;
};

// A text sprite from "txt", "fnt" (a safe font name; anything else counts
// as missing) and "centered".
std::unique_ptr<TextSprite> TextSpriteFromJson(const nlohmann::ordered_json& object);
