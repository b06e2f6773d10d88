#include "app/files/Assets.h"

#include <list>
#include <map>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/files/SafeName.h"
#include "app/files/ScriptFiles.h"
#include "geometry/svg/SVG.h"
#include "platform/files/Files.h"
#include "platform/gfx/Image.h"

namespace {

// A cache with a bound: what was loaded stays while it is among the most
// recently asked for, within a count and a size; a name asked for once and
// never again (a missing file a level names anew each frame) falls out.
// Pieces stored ready (the packed assets) stay for the run.
template <typename T>
class Cache {
 public:
  Cache(const char* what, size_t mostEntries, int64_t mostBytes)
      : what_(what), mostEntries_(mostEntries), mostBytes_(mostBytes) {}

  // The entry, now the most recently used; none when not held.
  const T* Find(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    Entry& entry = found->second;
    if (!entry.pinned) ages_.splice(ages_.begin(), ages_, entry.age);
    return &entry.value;
  }
  const T* Peek(const std::string& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second.value;
  }
  // Keeps the value under the key, replacing what was there; a stored
  // piece stays stored.
  void Put(const std::string& key, T value, int64_t bytes, bool pinned) {
    bytes += static_cast<int64_t>(key.size()) + kEntryBytes;
    auto found = entries_.find(key);
    if (found != entries_.end()) {
      pinned = pinned || found->second.pinned;
      Forget(found);
    }
    auto [at, made] = entries_.emplace(key, Entry{std::move(value), bytes, pinned, {}});
    if (pinned) return;
    ages_.push_front(&at->first);
    at->second.age = ages_.begin();
    loadedBytes_ += bytes;
    while (!ages_.empty() && (ages_.size() > mostEntries_ || loadedBytes_ > mostBytes_)) {
      if (!boundSaid_) {
        Log(std::string("the ") + what_ + " cache is full (" + std::to_string(mostEntries_) + " files or " +
            std::to_string(mostBytes_ >> 20) + " MB); the least used are let go");
        boundSaid_ = true;
      }
      Forget(entries_.find(*ages_.back()));
    }
  }
  size_t Erase(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return 0;
    Forget(found);
    return 1;
  }
  // Every entry whose key begins with the prefix.
  void ErasePrefix(const std::string& prefix) {
    auto it = entries_.lower_bound(prefix);
    while (it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = Forget(it);
  }
  void Clear() {
    entries_.clear();
    ages_.clear();
    loadedBytes_ = 0;
  }
  size_t Size() const { return entries_.size(); }

 private:
  // What an entry costs besides its value and key: its node, its age.
  static constexpr int64_t kEntryBytes = 128;
  struct Entry {
    T value;
    int64_t bytes = 0;
    bool pinned = false;
    std::list<const std::string*>::iterator age;
  };
  using Entries = std::map<std::string, Entry>;
  typename Entries::iterator Forget(typename Entries::iterator it) {
    if (!it->second.pinned) {
      ages_.erase(it->second.age);
      loadedBytes_ -= it->second.bytes;
    }
    return entries_.erase(it);
  }
  const char* what_;
  size_t mostEntries_;
  int64_t mostBytes_;
  Entries entries_;
  std::list<const std::string*> ages_;  // loaded entries, most recently used first
  int64_t loadedBytes_ = 0;
  bool boundSaid_ = false;
};

// Far above what the shipped data loads (a few hundred files, a few MB).
constexpr size_t kMostCachedFiles = kMostCachedAssets;
constexpr int64_t kMostCachedTextBytes = int64_t{96} << 20;
constexpr int64_t kMostCachedImageBytes = int64_t{512} << 20;

int64_t BytesOf(const ImageRef& image) { return image ? int64_t{4} * image->Width() * image->Height() : 0; }

// The three caches. Cached images own textures: the game lets its graphics
// backend go before it frees these (Texture lets go of a texture whose
// backend is no longer installed).
struct Caches {
  static constexpr SharedSlot kSlot = SharedSlot::kAssetCaches;
  Cache<ImageRef> images{"image", kMostCachedFiles, kMostCachedImageBytes};
  // A drawing counts by the text it was read from.
  Cache<SvgRef> svgs{"drawing", kMostCachedFiles, kMostCachedTextBytes};
  Cache<std::string> texts{"text", kMostCachedFiles, kMostCachedTextBytes};
  bool caching = true;  // false: every request loads again
};

Caches& AllCaches() { return appState->Owned<Caches>(); }

// The loaders' common frame: the cached value while caching is on, else a
// fresh load stored under the path (failures included).
template <typename T, typename Load, typename Bytes>
T Lookup(Cache<T>& cache, const std::string& path, Load load, Bytes bytes) {
  if (AssetCachingOn()) {
    if (const T* found = cache.Find(path)) return *found;
  }
  T value = load();
  cache.Put(path, value, bytes(value), false);
  return value;
}

}  // namespace

void ResetAssetCaches() {
  SetScriptListLoader([](const std::string& path) { return LoadTextAsset(path); });
}

ImageRef LoadImageAsset(const std::string& path) {
  return Lookup(
      AllCaches().images, path,
      [&]() -> ImageRef {
        Log("loading gfx : '" + path + "'");
        ImageRef image;
        // A missing file is this loader's failure line alone.
        if (Files::TypeOf(path) == Files::FileType::File) {
          image = Image::Load(path, 0.5f, 0.5f, kTextureFilter | kTextureMipmap);
        }
        if (!image) Log("  >>> FAILURE!");
        return image;
      },
      BytesOf);
}

std::string LoadTextAsset(const std::string& path) {
  return Lookup(
      AllCaches().texts, path,
      [&]() {
        Log("loading txt : '" + path + "'");
        std::string text = Files::LoadText(path).value_or("");
        if (text.empty()) Log("  >>> Empty string!");
        return text;
      },
      [](const std::string& text) { return static_cast<int64_t>(text.size()); });
}

SvgRef LoadSvgAsset(const std::string& path, float handleX, float handleY) {
  int64_t textBytes = 0;
  return Lookup(
      AllCaches().svgs, path,
      [&]() {
        std::string text = LoadTextAsset(path);
        textBytes = static_cast<int64_t>(text.size());
        Log("processing svg : '" + path + "'");
        auto svg = std::make_shared<SVG>();
        svg->Load(text, handleX, handleY);
        return svg;
      },
      [&](const SvgRef&) { return textBytes; });
}

void UncacheAsset(const std::string& path) {
  Cache<std::string>& texts = AllCaches().texts;
  if (path.empty()) {
    texts.Clear();
    return;
  }
  if (texts.Erase(path) > 0) return;
  texts.ErasePrefix(path);
}

bool AssetCachingOn() { return AllCaches().caching; }

void SetAssetCaching(bool on) { AllCaches().caching = on; }

void ClearImageCache() { AllCaches().images.Clear(); }

void ClearSvgCache() { AllCaches().svgs.Clear(); }

ImageRef CachedImageAsset(const std::string& path) {
  const ImageRef* found = AllCaches().images.Peek(path);
  return found ? *found : nullptr;
}

std::optional<std::string> CachedTextAsset(const std::string& path) {
  const std::string* found = AllCaches().texts.Peek(path);
  if (!found) return std::nullopt;
  return *found;
}

void StoreImageAsset(const std::string& key, ImageRef image) {
  const int64_t bytes = BytesOf(image);
  AllCaches().images.Put(key, std::move(image), bytes, true);
}

void StoreTextAsset(const std::string& key, const std::string& text) {
  AllCaches().texts.Put(key, text, static_cast<int64_t>(text.size()), true);
}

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
