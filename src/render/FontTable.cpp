#include "render/FontTable.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/AppState.h"
#include "app/Assets.h"
#include "app/Log.h"
#include "platform/Files.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Image.h"

namespace {
struct Table {
  static constexpr SharedSlot kSlot = SharedSlot::kFonts;
  std::string folder = "gfx/fonts/";
  std::map<std::string, std::unique_ptr<BitmapFont>> fonts;
  std::set<std::string> failed;
  BitmapFont* fallback = nullptr;
};
Table& TheTable() { return appState->Owned<Table>(); }

// A packed font is found in the asset caches: its description in the text
// cache, each page a piece of a sheet in the image cache. What the caches
// do not hold is read from its file.
std::optional<std::string> ReadFontText(const std::string& path) {
  std::optional<std::string> cached = CachedTextAsset(path);
  if (cached && !cached->empty()) return cached;
  return Files::LoadText(path);
}

std::unique_ptr<Image> ReadFontPage(const std::string& path) {
  if (ImageRef piece = CachedImageAsset(path)) {
    return piece->SubImage(0, 0, piece->Width(), piece->Height(), 0.0f, 0.0f);
  }
  return BitmapFont::LoadPageFile(path);
}
}  // namespace

namespace FontTable {

void SetFolder(const std::string& folder) { TheTable().folder = folder; }
const std::string& Folder() { return TheTable().folder; }

BitmapFont* Find(const std::string& name) {
  auto& fonts = TheTable().fonts;
  auto it = fonts.find(name);
  return it == fonts.end() ? nullptr : it->second.get();
}

bool Failed(const std::string& name) { return TheTable().failed.count(name) > 0; }

BitmapFont* Get(const std::string& name) {
  if (BitmapFont* font = Find(name)) return font;
  Table& t = TheTable();
  if (t.failed.count(name)) return nullptr;
  if (!Files::IsSafeName(name)) {
    // Font names can come from sprite documents; they never leave the folder.
    Log("ERROR: refused font name '" + name + "'");
    t.failed.insert(name);
    return nullptr;
  }
  const std::string path = t.folder + name;
  Log("Loading font file '" + path + "'");
  std::string error;
  auto font = BitmapFont::LoadWith(path, ReadFontText, ReadFontPage, error);
  if (!font) {
    Log("ERROR: could not load font '" + name + "': " + error);
    t.failed.insert(name);
    return nullptr;
  }
  BitmapFont* raw = font.get();
  t.fonts[name] = std::move(font);
  return raw;
}

void SetDefaultFont(BitmapFont* font) { TheTable().fallback = font; }
BitmapFont* DefaultFont() { return TheTable().fallback; }

void Clear() {
  Table& t = TheTable();
  t.fonts.clear();
  t.failed.clear();
  t.fallback = nullptr;
}

}  // namespace FontTable
