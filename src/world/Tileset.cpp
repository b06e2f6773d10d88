/*
 * Looks tilesets up by name and keeps them until ClearTilesets. A first lookup checks the name
 * against the scripts in tilesets/, and the registered runner gets the new, named tileset to fill.
 * A tileset keeps its tiles by key and lists those keys under batch names, which GetTile picks
 * from. The cache hangs on appState, so that must exist first.
 */
#include "world/Tileset.h"

#include <algorithm>
#include <optional>

#include "app/AppState.h"
#include "app/Assets.h"
#include "app/Log.h"
#include "app/ScriptFiles.h"
#include "platform/Random.h"
#include "world/TileSVG.h"

namespace {
struct TilesetCache {
  static constexpr SharedSlot kSlot = SharedSlot::kTilesets;
  std::map<std::string, std::unique_ptr<Tileset>> byName;
  std::optional<std::vector<std::string>> scripts;  // read on the first lookup
  TilesetScriptRunner runner;
};

TilesetCache& Cache() { return appState->Owned<TilesetCache>(); }

}  // namespace

// Files the tile under the fileName the loaded tile reports, not under the argument. Adding a key
// twice lists it twice in the batch, which doubles its share of random picks, while the later tile
// replaces and frees the earlier one.
Tile* Tileset::AddTile(const std::string& batch, const std::string& file,
                       const std::map<std::string, std::string>& props) {
  const std::string folder = "tilesets/" + name + "/";
  std::unique_ptr<Tile> tile;
  if (file.ends_with(".png")) {
    tile = TileSVG::Load(folder + file, props);
  } else {
    tile = TileSVG::FromSvgFile(folder + StripExtension(file) + ".svg", props);
  }
  tile->batchName = batch;
  const std::string key = tile->fileName;
  batches[batch].push_back(key);
  Tile* added = tile.get();
  tiles[key] = std::move(tile);
  return added;
}

Tile* Tileset::GetTile(const std::string& batch, int index) const {
  auto found = batches.find(batch);
  if (found == batches.end() || found->second.empty()) return nullptr;
  const int count = static_cast<int>(found->second.size());
  if (index < 0) {
    // With 4 files a draw of 0.6 gives 2.4, so index 2; the min keeps a draw that reaches 4 at
    // index 3.
    index = std::min(count - 1, static_cast<int>(GameRandom::Next() * static_cast<float>(count)));
  } else {
    // Wraps past the end: with 3 files, index 7 picks 1.
    index %= count;
  }
  auto tile = tiles.find(found->second[static_cast<size_t>(index)]);
  return tile == tiles.end() ? nullptr : tile->second.get();
}

std::vector<std::string> Tileset::GetTileNames() const {
  std::vector<std::string> names;
  for (const auto& [batch, files] : batches) names.push_back(batch);
  return names;
}

void SetTilesetScriptRunner(TilesetScriptRunner runner) { Cache().runner = std::move(runner); }

bool HasTilesetScriptRunner() { return static_cast<bool>(Cache().runner); }

Tileset* FindTileset(const std::string& rawName) {
  TilesetCache& cache = Cache();
  const std::string name = StripExtension(rawName);
  if (!cache.scripts) cache.scripts = ListScriptFiles("tilesets/", ".mc");
  auto cached = cache.byName.find(name);
  if (cached != cache.byName.end()) return cached->second.get();
  const auto& scripts = *cache.scripts;
  if (std::find(scripts.begin(), scripts.end(), name + ".mc") == scripts.end()) {
    Log("TILESET NOT FOUND IN SCRIPTS.txt : " + name);
    return nullptr;
  }
  auto tileset = std::make_unique<Tileset>();
  tileset->name = name;
  // Without a runner the tileset is cached holding just its name, and a runner set later does not
  // fill it.
  if (cache.runner) cache.runner(*tileset);
  Tileset* made = tileset.get();
  cache.byName[name] = std::move(tileset);
  return made;
}

// Frees the tilesets, so pointers from FindTileset end here; the runner stays set.
void ClearTilesets() {
  Cache().byName.clear();
  Cache().scripts.reset();
}
