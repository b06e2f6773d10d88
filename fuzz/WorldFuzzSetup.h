#pragma once
// What the world's fuzz targets share: the game's data folder, script
// bindings, tileset scripts, egg spawner and headless file windows, set up
// once, with the game's print and the scripts' print silenced.
#include <cstdio>
#include <string>

#include "app/files/Assets.h"
#include "bindings/ScriptBindings.h"
#include "platform/files/Files.h"
#include "script/ScriptFault.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/items/ItemTypes.h"
#include "world/rooms/TilesetScriptInterface.h"

inline void UseShippedWorld() {
  static bool ready = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    Files::SetDataRoot(FUZZ_DATA_DIR);
    ResetAssetCaches();
    InstallScriptBindings();
    InstallTilesetScripts();
    InstallEggSpawner();
    InstallHeadlessFileWindows();
    return true;
  }();
  (void)ready;
}
