/*
 * Runs a tileset's script once to fill the tileset with tiles. Load compiles the source and makes
 * this interface the delegate's current one while the script runs. The script's calls and
 * assignments arrive through Call and Set: newTileBatch starts a batch, assignments collect its
 * properties, and add passes them on with a file name. Order matters in a script, since a property
 * reaches only the tiles added after it.
 */
#include "world/rooms/TilesetScriptInterface.h"

#include "app/files/Assets.h"
#include "app/Log.h"
#include "platform/data/Numbers.h"
#include "script/vm/VM.h"
#include "script/vm/VMConversions.h"
#include "world/rooms/Tileset.h"

void TilesetScriptInterface::Load(Tileset& target) {
  tileset = &target;
  ScriptVM::Instance();
  source = LoadTextAsset("tilesets/" + StripExtension(target.name) + ".mc");
  if (source.empty()) {
    // Nothing to run: the program would only call a missing initialize().
    Log("ERROR: tileset '" + target.name + "' not found!");
    return;
  }
  source += "initialize();";
  if (!Compile()) return;
  TilesetDelegate* delegate = TilesetDelegate::GetInstance();
  program->DefineDelegate("registertileset", Ref<IVMDelegate>(delegate));
  // The previous interface is put back after the run, so a tileset loaded while another script is
  // running does not take over its registration.
  Ref<ScriptInterface> outer = delegate->current;
  delegate->current = Ref<ScriptInterface>(this);
  RunScriptProgram(*this, "tileset");
  delegate->current = outer;
  // Run once: the program and its variables (which hold this interface) go.
  Dispose();
}

void TilesetScriptInterface::NewTileBatch(const VMArgs& arguments) {
  CheckArgumentCount("tileset.newTileBatch", arguments, 1, 1);
  currentBatch = RawText(arguments, 0);
  // Properties do not carry over from one batch to the next.
  batchProperties.clear();
}

void TilesetScriptInterface::AddTile(const VMArgs& arguments) {
  CheckArgumentCount("tileset.add", arguments, 1, 2);
  const std::string file = RawText(arguments, 0);
  // Inserts "1.0" only when the batch has set no scale. A second argument then counts for one
  // tile: with a batch scale of "2", add(file, 0.5) passes 0.5, and the next add is back at "2".
  auto [scale, fresh] = batchProperties.emplace("scale", "1.0");
  (void)fresh;
  const std::string batchScale = scale->second;
  if (arguments.size() > 1) scale->second = NumberText(RawNumber(arguments, 1));
  if (tileset) tileset->AddTile(currentBatch, file, batchProperties);
  batchProperties["scale"] = batchScale;
}

Ref<VMValue> TilesetScriptInterface::Get(VMScope&, const std::string& name) {
  auto it = batchProperties.find(name);
  return VMValue::FromString(it == batchProperties.end() ? std::string() : it->second);
}

Ref<VMValue> TilesetScriptInterface::Call(VMScope&, const std::string& name, const VMArgs& arguments) {
  if (name == "newTileBatch") {
    NewTileBatch(arguments);
  } else if (name == "add") {
    AddTile(arguments);
  } else {
    Log("===== ERROR: No context for calling '" + name + "' found in internal object");
  }
  return Ref<VMValue>();
}

void TilesetScriptInterface::Set(VMScope&, const std::string& name, const Ref<VMValue>& value) {
  batchProperties[name] = RawText(value.get());
}

void InstallTilesetScripts() {
  SetTilesetScriptRunner([](Tileset& tileset) {
    // Held by a Ref because Load hands out further references to the same object.
    Ref<TilesetScriptInterface> script = MakeRef<TilesetScriptInterface>();
    script->Load(tileset);
  });
}
