/*
 * Measures and draws one line of text, and reads and writes it as JSON. The font pointer decides
 * both the measuring and the drawing: when it is null, both use the font table's default font.
 * SetText must follow a change of text, and MeasureText a change of font, because DrawSelf centres
 * by the stored size.
 */
#include "render/sprites/TextSprite.h"

#include <cmath>

#include "app/files/SafeName.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "platform/gfx/BitmapFont.h"
#include "render/DrawLayer.h"
#include "render/FontTable.h"
#include "render/LayerCanvas.h"

std::unique_ptr<TextSprite> TextSprite::New(const std::string& text, const std::string& fontName) {
  auto t = std::make_unique<TextSprite>();
  t->fontName = fontName;
  // Set before SetText, which measures with this font.
  t->font = fontName.empty() ? nullptr : FontTable::Get(fontName);
  t->SetText(text);
  return t;
}

void TextSprite::SetText(const std::string& newText) {
  text = newText;
  MeasureText();
}

void TextSprite::MeasureText() {
  const BitmapFont* f = font != nullptr ? font : FontTable::DefaultFont();
  if (f == nullptr) {
    size = {0, 0};
    return;
  }
  // One line ("Xjyg!" spans the font's full height): the line height.
  size = {f->TextWidth(text), f->LineHeight()};
}

void TextSprite::DrawSelf(DrawLayer& layer) {
  layer.PushMatrix();
  SetDrawColor(layer, color);
  const float ox = centered ? -size.x / 2 : 0.0f;
  const float oy = centered ? -size.y / 2 : 0.0f;
  // Undo the camera layer's own scaling. Without a canvas the layer's zoom
  // alone is the viewing distance.
  float d = layer.canvas != nullptr ? layer.canvas->LayerZoom(layer) : layer.zoom;
  // Keeps the factor above zero; written this way, the test catches NaN too.
  if (!(d > 0)) d = 0.01f;
  // With a depthFactor of 1, d of 2 and a layer scale of 0.5, k is 4. The push and pop around it
  // keep this scale away from the children.
  const float k = layer.depthFactor * d / layer.scale;
  layer.Scale(k, k);
  // This path cuts the offsets to whole units towards zero: a width of 101 gives -50.5, passed as
  // -50.
  if (font != nullptr) {
    layer.DrawText(text, static_cast<int>(ox), static_cast<int>(oy), fontName, 0);
  } else {
    layer.DrawList::DrawText(text, ox, oy, 0, FontTable::DefaultFont());
  }
  layer.PopMatrix();
  TakeHighlight();
}

void TextSprite::WriteJson(nlohmann::ordered_json& object) const {
  object["txt"] = text;
  object["fnt"] = fontName;
  if (!centered) object["centered"] = false;
}

std::unique_ptr<TextSprite> TextSpriteFromJson(const nlohmann::ordered_json& object) {
  std::string fontName = Json::GetString(object, "fnt");
  // Checked before New, so a refused name never reaches the font lookup.
  if (!fontName.empty() && !Files::JoinSafe(FontTable::Folder(), fontName)) {
    SafeJoinOrLog(FontTable::Folder(), fontName);  // reported; the sprite has no font
    fontName.clear();
  }
  auto t = TextSprite::New(Json::GetString(object, "txt"), fontName);
  t->centered = Json::GetBool(object, "centered", true);
  return t;
}
