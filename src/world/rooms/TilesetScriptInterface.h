#pragma once
#include <map>
#include <string>

#include "bindings/ScriptInterface.h"

class Tileset;

// One tileset's script: it opens batches, sets the text properties the
// following tiles take and adds tiles by their art file. Run once, when the
// tileset is first looked up.
class TilesetScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kTilesetDelegate;
  // Reads "tilesets/<name>.mc", compiles it with "initialize();" appended
  // (as written: not prepared, not hashed) and runs it on the tileset.
  void Load(Tileset& target);

  // tileset.newTileBatch(name): the current batch becomes name and the batch
  // properties are emptied.
  void NewTileBatch(const VMArgs& arguments);
  // tileset.add(file [, scale]): one tile from the art file with a copy of
  // the batch properties; a scale argument applies to this tile alone.
  void AddTile(const VMArgs& arguments);

  // Reads a batch property (the empty text when unset).
  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  // Writes a batch property: the value's text (a number stores "").
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  Tileset* tileset = nullptr;                          // the tileset being filled
  std::map<std::string, std::string> batchProperties;  // what the next tile copies
  std::string currentBatch;                            // "" until newTileBatch
};

// registertileset() in the scripts of this kind.
using TilesetDelegate = KindDelegate<TilesetScriptInterface>;

// Makes FindTileset run tileset scripts. Idempotent.
void InstallTilesetScripts();
