/*
 * Loads images, texts and drawings by path, keeps the results in one cache per kind, and saves
 * texts to disk. A load goes through Lookup, which returns the stored value or runs the loader and
 * stores what it gave. Drawings are built from the text cache, so while caching is on a changed
 * drawing file shows only after both its text and its drawing are dropped. Storing or loading
 * creates a cache that is still null; the clearing functions leave it null.
 */
#include "app/Assets.h"

#include <map>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/SafeName.h"
#include "app/ScriptFiles.h"
#include "geometry/SVG.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"

namespace {

template <typename T>
using Cache = std::map<std::string, T>;

// The four caches, each made when first needed. Held through pointers that
// are never freed: cached images own textures that must not be released
// after the graphics backend is gone at exit.
struct Caches {
  Cache<ImageRef>* images = nullptr;
  Cache<SvgRef>* svgs = nullptr;
  Cache<std::string>* texts = nullptr;
};

Caches& AllCaches() {
  static Caches caches;
  return caches;
}

template <typename T>
Cache<T>& Ensure(Cache<T>*& cache) {
  if (cache == nullptr) cache = new Cache<T>();
  return *cache;
}

// The loaders' common frame: the cached value while caching is on, else a
// fresh load stored under the path (failures included).
template <typename T, typename Load>
T Lookup(Cache<T>*& slot, const std::string& path, Load load) {
  Cache<T>& cache = Ensure(slot);
  // With caching off only the search is skipped: the fresh value is still stored below, so
  // switching caching on again serves the latest load.
  if (appState->assetCaching) {
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
  }
  T value = load();
  Ensure(slot)[path] = value;
  return value;
}

bool StartsWith(const std::string& text, const std::string& start) {
  // compare clips the range to the text's length, so a text shorter than start is simply unequal.
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

void ResetAssetCaches() {
  Caches& caches = AllCaches();
  Ensure(caches.images);
  Ensure(caches.svgs);
  Ensure(caches.texts);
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
    // A missing file and an empty one both end as an empty string, which is cached like any other
    // text.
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

// An empty path clears everything, an exact entry is erased alone, and otherwise the path acts as
// a prefix. With "levels/a" and "levels/b" cached, "levels/" has no entry itself, so lower_bound
// finds the first key with that prefix and the loop erases both, as sorted keys keep them side by
// side.
void UncacheAsset(const std::string& path) {
  Cache<std::string>* texts = AllCaches().texts;
  if (texts == nullptr) return;
  if (path.empty()) {
    texts->clear();
    return;
  }
  if (texts->erase(path) > 0) return;
  auto it = texts->lower_bound(path);
  while (it != texts->end() && StartsWith(it->first, path)) it = texts->erase(it);
}

void ClearImageCache() {
  if (AllCaches().images) AllCaches().images->clear();
}

void ClearSvgCache() {
  if (AllCaches().svgs) AllCaches().svgs->clear();
}

void StoreImageAsset(const std::string& key, ImageRef image) { Ensure(AllCaches().images)[key] = std::move(image); }

void StoreTextAsset(const std::string& key, const std::string& text) { Ensure(AllCaches().texts)[key] = text; }

bool SaveTextFile(const std::string& folder, const std::string& name, const std::string& extension,
                  const std::string& text) {
  const std::string path = folder + name + extension;
  auto safe = SafeJoinOrLog(folder, name + extension);
  // A refused name returns before any folder is made.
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
  // A dot followed by a slash belongs to a folder: "v1.2/readme" stays whole, while "gfx/a.b.png"
  // becomes "gfx/a.b".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}

std::string FileBaseName(const std::string& path) { return StripFolder(StripExtension(path)); }
