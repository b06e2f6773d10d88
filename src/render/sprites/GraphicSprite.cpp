/*
 * Shows one image loaded by path and saves that path as JSON. The factory and the JSON reader both
 * go through SetGraphic to LoadGraphic, which settles the path, the image and the size together;
 * DrawSelf then draws the image held, or nothing.
 */
#include "render/sprites/GraphicSprite.h"

#include "app/files/Assets.h"
#include "platform/ConsolePrint.h"
#include "platform/data/Json.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/sprites/SpriteAssets.h"

GraphicSprite::GraphicSprite() : ZelSprite(SpriteKind::Graphic) {}
GraphicSprite::~GraphicSprite() = default;

std::unique_ptr<GraphicSprite> GraphicSprite::New(const std::string& path, bool direct) {
  auto g = std::make_unique<GraphicSprite>();
  g->SetGraphic(path, direct);
  return g;
}

void GraphicSprite::SetGraphic(const std::string& path, bool direct) { LoadGraphic(path, direct); }

namespace {
// The path without its extension (a "." after the last "/").
std::string WithoutExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot inside a folder name is no extension: "art.v2/fish" stays whole, while "art.v2/fish.svg"
  // is cut to "art.v2/fish".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
}  // namespace

void GraphicSprite::LoadGraphic(const std::string& path, bool direct) {
  graphicPath = WithoutExtension(path) + ".png";
  // Cleared first, so a failed load does not leave the former image under the new path; size keeps
  // its old value in that case.
  image = nullptr;
  if (direct) {
    image = Image::Load(graphicPath, 0.5f, 0.5f, kTextureFilter | kTextureMipmap);
  } else if (!path.empty()) {
    image = LoadImageAsset(graphicPath);
  }
  if (image != nullptr) {
    size = {static_cast<float>(image->Width()), static_cast<float>(image->Height())};
  } else if (!path.empty()) {
    ConsolePrint("FAILED to LOAD SPRITE GRAPHIC '" + graphicPath + "'");
  }
}

void GraphicSprite::DrawSelf(DrawLayer& layer) {
  ApplyTint(layer);
  if (image != nullptr) layer.DrawImage(image.get());
  TakeHighlight();
}

void GraphicSprite::WriteJson(nlohmann::ordered_json& object) const { object["gfx"] = graphicPath; }

std::unique_ptr<GraphicSprite> GraphicSpriteFromJson(const nlohmann::ordered_json& object) {
  auto g = std::make_unique<GraphicSprite>();
  const std::string gfx = Json::GetString(object, "gfx");
  // ".png" is what a graphic without a path writes: missing, and silently so.
  g->SetGraphic(gfx == ".png" ? "" : SpriteAssets::SafeDataName(gfx).value_or(""), false);
  return g;
}
