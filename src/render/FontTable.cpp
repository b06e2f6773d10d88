#include "render/FontTable.h"

#include <map>
#include <memory>
#include <set>

#include "app/AppState.h"
#include "app/Log.h"
#include "platform/Files.h"
#include "platform/gfx/BitmapFont.h"

namespace {
struct Table {
  std::string folder = "gfx/fonts/";
  std::map<std::string, std::unique_ptr<BitmapFont>> fonts;
  std::set<std::string> failed;
  BitmapFont* fallback = nullptr;
};
Table& TheTable() { return appState->Owned<Table>(); }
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
  auto font = BitmapFont::Load(path, error);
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
