/*
 * Supplies images and drawings by path, through an installed loader when there is one and
 * otherwise through a built-in loader that reads each file once and keeps the outcome. The
 * installed loaders and both caches live in one static state, made on first use.
 */
#include "gui/GuiPictures.h"

#include <map>
#include <memory>

#include "geometry/SVG.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"

namespace {
struct Direct {
  GuiImageLoader imageLoader;
  GuiSvgLoader svgLoader;
  // A failed load is kept as nullptr, so it is neither retried nor reported again.
  std::map<std::string, std::unique_ptr<Image>> images;
  std::map<std::string, std::unique_ptr<SVG>> drawings;
};
Direct& State() {
  static Direct state;
  return state;
}

const Image* DirectImage(const std::string& path) {
  auto& images = State().images;
  auto it = images.find(path);
  if (it == images.end()) it = images.emplace(path, Image::Load(path, 0.5f, 0.5f)).first;
  return it->second.get();
}

const SVG* DirectSvg(const std::string& path) {
  auto& drawings = State().drawings;
  auto it = drawings.find(path);
  if (it == drawings.end()) {
    std::unique_ptr<SVG> svg;
    if (auto text = Files::LoadText(path)) {
      svg = std::make_unique<SVG>();
      svg->Load(*text, 0.5f, 0.5f);
    }
    it = drawings.emplace(path, std::move(svg)).first;
  }
  return it->second.get();
}
}  // namespace

void SetGuiImageLoader(GuiImageLoader loader) { State().imageLoader = std::move(loader); }
void SetGuiSvgLoader(GuiSvgLoader loader) { State().svgLoader = std::move(loader); }

const Image* LoadGuiImage(const std::string& path) {
  return State().imageLoader ? State().imageLoader(path) : DirectImage(path);
}

const SVG* LoadGuiSvg(const std::string& path) {
  return State().svgLoader ? State().svgLoader(path) : DirectSvg(path);
}

// Frees the cached objects, so pointers handed out earlier by the direct loader must not be used
// afterwards. Installed loaders stay in place.
void ClearGuiPictureCache() {
  State().images.clear();
  State().drawings.clear();
}

std::string GuiStripExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  // A slash after the last dot means the dot belongs to a folder name: "a.b/c" comes back whole,
  // while "gui/x.png" gives "gui/x".
  if (path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}
