/*
 * Loads a GIF on request or at its first visible drawing, takes its size from the file, and hands
 * each later drawing to a player.
 */
#include "gui/widgets/ZelGuiGif.h"

#include <cmath>

#include "app/Log.h"
#include "gui/gif/GIFPlayer.h"
#include "gui/gif/Gif.h"
#include "gui/gif/GifReader.h"

ZelGuiGif::ZelGuiGif() = default;
ZelGuiGif::~ZelGuiGif() = default;

ZelGuiGif* ZelGuiGif::Init(const std::string& newPath, float x, float y, bool loadNow, GuiList* list) {
  position = {x, y};
  path = newPath;
  if (loadNow) LoadGif();
  if (list != nullptr) list->push_back(this);
  return this;
}

bool ZelGuiGif::LoadGif(const std::string& otherPath) {
  const std::string use = otherPath.empty() ? path : otherPath;
  if (use.empty()) return false;
  Log("loading gif : '" + use);
  GifReader reader;
  gif = reader.Load(use);
  if (!gif) {
    // With the path empty, LoadGif returns early, so the call that Draw makes while there is no
    // GIF does not read the file again.
    path.clear();
    player.reset();
    return false;
  }
  player = std::make_unique<GIFPlayer>();
  player->Init(gif.get());
  size = {static_cast<float>(gif->width), static_cast<float>(gif->height)};
  return true;
}

void ZelGuiGif::Draw(DrawLayer& layer) {
  if (!IsVisible()) return;
  if (!gif) LoadGif();
  if (!player) return;
  Vector2 pos = GetTopLeft();
  pos.AddVector(size.HalfCopy());
  ApplyColor(layer);
  // Zero counts as not started, so the clock begins at the first drawing rather than at loading.
  if (player->lastTime == 0) player->lastTime = GIFPlayer::Now();
  player->Play(layer, static_cast<int>(std::trunc(pos.x)), static_cast<int>(std::trunc(pos.y)), speed);
}
