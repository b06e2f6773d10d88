#include "render/SpriteAssets.h"

#include <map>
#include <memory>

#include "app/SafeName.h"
#include "geometry/SVG.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"

namespace {
constexpr const char* kDataRoot = "kestrel://data/";

struct BuiltIn {
  SpriteAssets::ImageLoader imageLoader;
  SpriteAssets::SvgLoader svgLoader;
  std::map<std::string, std::unique_ptr<Image>> images;  // failures kept as nullptr
  std::map<std::string, std::unique_ptr<SVG>> drawings;
};
BuiltIn& State() {
  static BuiltIn state;
  return state;
}
}  // namespace

namespace SpriteAssets {

void SetImageLoader(ImageLoader loader) { State().imageLoader = std::move(loader); }
void SetSvgLoader(SvgLoader loader) { State().svgLoader = std::move(loader); }

const Image* LoadImage(const std::string& path) {
  BuiltIn& s = State();
  if (s.imageLoader) return s.imageLoader(path);
  auto it = s.images.find(path);
  if (it == s.images.end()) it = s.images.emplace(path, Image::Load(path, 0.5f, 0.5f)).first;
  return it->second.get();
}

const SVG* LoadSvg(const std::string& path, float handleX, float handleY) {
  BuiltIn& s = State();
  if (s.svgLoader) return s.svgLoader(path, handleX, handleY);
  auto it = s.drawings.find(path);
  if (it == s.drawings.end()) {
    // A missing or broken file gives an empty drawing, as the cache does.
    auto drawing = std::make_unique<SVG>();
    if (auto text = Files::LoadText(path)) drawing->Load(*text, handleX, handleY);
    it = s.drawings.emplace(path, std::move(drawing)).first;
  }
  return it->second.get();
}

void ClearBuiltInCache() {
  State().images.clear();
  State().drawings.clear();
}

std::optional<std::string> SafeDataName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Each folder is joined through the one safe-name helper, so the result
  // stays under the data root whatever the name holds.
  std::string joined = kDataRoot;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view segment = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    auto next = Files::JoinSafe(joined, segment);
    if (!next) {
      SafeJoinOrLog(kDataRoot, name);  // reports the whole name
      return std::nullopt;
    }
    joined = *next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(name);
}

}  // namespace SpriteAssets
