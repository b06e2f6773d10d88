#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/rooms/Tile.h"

// A named collection of tiles, grouped in batches, filled by its tileset
// script and read-only afterwards.
class Tileset {
 public:
  std::string name;                                         // without extension
  std::map<std::string, std::vector<std::string>> batches;  // batch -> file names, in the order added
  std::map<std::string, std::unique_ptr<Tile>> tiles;       // file name -> tile; a later add replaces

  // A picture tile for ".png", else the drawing of the same stem with
  // ".svg", from tilesets/<name>/; filed under the batch.
  Tile* AddTile(const std::string& batch, const std::string& file, const std::map<std::string, std::string>& props);
  // index >= 0 picks by position (wrapping), below 0 at random; none for an
  // unknown or empty batch.
  Tile* GetTile(const std::string& batch, int index) const;
  // Batch names, ascending.
  std::vector<std::string> GetTileNames() const;
};

// Runs a tileset's script on it (the script bindings provide it).
using TilesetScriptRunner = std::function<void(Tileset& tileset)>;
void SetTilesetScriptRunner(TilesetScriptRunner runner);
// A runner is installed.
bool HasTilesetScriptRunner();

// The tileset of that name (an extension is ignored), made and cached on
// first use when "tilesets/scripts.txt" lists it; none, reported, otherwise.
Tileset* FindTileset(const std::string& name);
// Empties the cache and forgets the script list (tests).
void ClearTilesets();
