#include "app/files/Assets.h"

#include <map>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/files/SafeName.h"
#include "app/files/ScriptFiles.h"
#include "geometry/svg/SVG.h"
#include "platform/files/Files.h"
#include "platform/gfx/Image.h"

namespace {

template <typename T>
using Cache = std::map<std::string, T>;

// The three caches. Cached images own textures: the game lets its graphics
// backend go before it frees these (Texture lets go of a texture whose
// backend is no longer installed).
struct Caches {
  static constexpr SharedSlot kSlot = SharedSlot::kAssetCaches;
  Cache<ImageRef> images;
  Cache<SvgRef> svgs;
  Cache<std::string> texts;
  bool caching = true;  // false: every request loads again
};

Caches& AllCaches() { return appState->Owned<Caches>(); }

// The loaders' common frame: the cached value while caching is on, else a
// fresh load stored under the path (failures included).
template <typename T, typename Load>
T Lookup(Cache<T>& cache, const std::string& path, Load load) {
  if (AssetCachingOn()) {
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
  }
  T value = load();
  cache[path] = value;
  return value;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

void ResetAssetCaches() {
  SetScriptListLoader([](const std::string& path) { return LoadTextAsset(path); });
}

ImageRef LoadImageAsset(const std::string& path) {
  return Lookup(AllCaches().images, path, [&]() -> ImageRef {
    Log("loading gfx : '" + path + "'");
    ImageRef image;
    // A missing file is this loader's failure line alone.
    if (Files::TypeOf(path) == Files::FileType::File) {
      image = Image::Load(path, 0.5f, 0.5f, kTextureFilter | kTextureMipmap);
    }
    if (!image) Log("  >>> FAILURE!");
    return image;
  });
}

std::string LoadTextAsset(const std::string& path) {
  return Lookup(AllCaches().texts, path, [&]() {
    Log("loading txt : '" + path + "'");
    std::string text = Files::LoadText(path).value_or("");
    if (text.empty()) Log("  >>> Empty string!");
    return text;
  });
}

SvgRef LoadSvgAsset(const std::string& path, float handleX, float handleY) {
  return Lookup(AllCaches().svgs, path, [&]() {
    std::string text = LoadTextAsset(path);
    Log("processing svg : '" + path + "'");
    auto svg = std::make_shared<SVG>();
    svg->Load(text, handleX, handleY);
    return svg;
  });
}

void UncacheAsset(const std::string& path) {
  Cache<std::string>& texts = AllCaches().texts;
  if (path.empty()) {
    texts.clear();
    return;
  }
  if (texts.erase(path) > 0) return;
  auto it = texts.lower_bound(path);
  while (it != texts.end() && StartsWith(it->first, path)) it = texts.erase(it);
}

bool AssetCachingOn() { return AllCaches().caching; }

void SetAssetCaching(bool on) { AllCaches().caching = on; }

void ClearImageCache() { AllCaches().images.clear(); }

void ClearSvgCache() { AllCaches().svgs.clear(); }

ImageRef CachedImageAsset(const std::string& path) {
  const Cache<ImageRef>& images = AllCaches().images;
  auto found = images.find(path);
  return found != images.end() ? found->second : nullptr;
}

std::optional<std::string> CachedTextAsset(const std::string& path) {
  const Cache<std::string>& texts = AllCaches().texts;
  auto found = texts.find(path);
  if (found == texts.end()) return std::nullopt;
  return found->second;
}

void StoreImageAsset(const std::string& key, ImageRef image) { AllCaches().images[key] = std::move(image); }

void StoreTextAsset(const std::string& key, const std::string& text) { AllCaches().texts[key] = text; }

bool SaveTextFile(const std::string& folder, const std::string& name, const std::string& extension,
                  const std::string& text) {
  const std::string path = folder + name + extension;
  auto safe = SafeJoinOrLog(folder, name + extension);
  if (!safe) return false;
  Files::CreateFolders(folder);
  if (!Files::SaveAtomic(*safe, text)) {
    Log("ERROR: failed to create file '" + path + "'");
    return false;
  }
  UncacheAsset(path);
  Log("   Successfully saved '" + path + "'!");
  return true;
}

std::string StripFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}

std::string FileBaseName(const std::string& path) { return StripFolder(StripExtension(path)); }
