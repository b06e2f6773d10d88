#pragma once

// Every piece of state a module keeps for the whole game, by name: the list
// is closed. The module that owns a slot names it in its state type
// (`static constexpr SharedSlot kSlot = SharedSlot::k...;`) and is the only
// code that names that type, usually through one accessor in its .cpp; the
// layers above the application keep their state here without this layer
// naming their types. Upward hooks (set by sharing/GameWiring) are marked.
enum class SharedSlot : int {
  // app
  kAssetCaches,       // app/Assets: text, SVG and image caches
  kKeys,              // app/Key: the keyboard's owner and the key-name table
  kLineSets,          // app/LineSet: voice-line sets by name
  kLogMirror,         // app/Log: an observer of the game print (tests)
  kLocalTime,         // app/PrintLogger: the local time source (tests)
  kScriptListLoader,  // app/ScriptFiles: reads a folder's script list
  kSounds,            // app/SoundAsset: loaded sounds by path
  kSoundChannels,     // app/SoundChannels: the platform's channels, or a fake (tests)
  kSoundGroups,       // app/SoundGroups: sound groups by name
  kTimerText,         // app/Timer: the timer's clock text (upward hook)
  // render
  kWhitePixel,       // render/BlurShaderEffect: a one-pixel white texture
  kCameraLiveQuery,  // render/Camera: whether the game is live (set by the game window)
  kFonts,            // render/FontTable: loaded bitmap fonts
  kLightScripts,     // render/LightScripts: the bindings' light scripts (upward hook)
  kShaderCanvas,     // render/ShaderEffect: the canvas the shader effects share
  kLightImage,       // render/ZelLight: the light image's frames
  kParticles,        // render/ZelParticle: the particle pools
  // gui
  kTopGuiList,     // gui/GuiList: elements drawn last, on top
  kWorldMapMaker,  // gui/MainMenuWorldMap: the world map (upward hook)
  kSpareCanvas,    // gui/ModeCanvasOverZel: the canvas of a mode drawn elsewhere
  kCursorSource,   // gui/ZelCanvas: where a canvas reads the cursor (tests)
  // brain
  kBrainGraphics,  // brain/BrainDraw: the brain view's drawings
  kCellRunner,     // brain/CellScriptRunner: cell scripts (upward hook)
  kChannelRunner,  // brain/IonChannel: channel scripts (upward hook)
  kSynapseRunner,  // brain/Synapse: synapse scripts (upward hook)
  // body
  kCellMaker,           // body/CellMaker: cells by generator name (upward hook)
  kCreaturePartMakers,  // body/Creature: muscles, photophores, eggs and documents (hooks)
  kCollisionGroups,     // body/Creature: each creature id's collision group
  kGanglionOverlay,     // body/CreatureDraw: the ganglion overlay's drawing (tests)
  kDishPresentation,    // body/DishEngineRender: the dish's effects (upward hook)
  kLimbIcons,           // body/LimbCategories: the limb icons known
  kLimbDrawings,        // body/LimbDrawing: limb drawings read, by drawing and scale
  // bindings
  kCellGenerators,      // bindings/CellGenerators: the cell generator registry
  kDocumentScripts,     // bindings/DocumentScripts: the document machine
  kLimbGenerators,      // bindings/LimbGenerators: the limb generator registry
  kLimbScripts,         // bindings/LimbScripts: loaded limb scripts
  kScriptBindings,      // bindings/ScriptBindings: what the wiring installs
  kGameScriptCaches,    // bindings/ScriptCache: the game's script caches per kind
  kSynapseTypes,        // bindings/SynapseScripts: the synapse types
  kBiobitDelegate,      // bindings/BiobitScripts: the register built-in of cell scripts
  kIonChannelDelegate,  // bindings/IonChannelScripts: ... of channel scripts
  kSynapseDelegate,     // bindings/SynapseScripts: ... of synapse scripts
  kLightDelegate,       // bindings/LightScriptInterface: ... of light scripts
  kLimbDelegate,        // bindings/LimbScripts: ... of limb scripts
  kStampDelegate,       // world/StampScripts: ... of room stamps
  kTilesetDelegate,     // world/TilesetScripts: ... of tilesets
  // world
  kCreatureDownloads,  // world/CreatureSelectButton: server downloads (upward hook)
  kFileWindowMaker,    // world/FileWindow: the file windows (upward hook)
  kGameStatusMaker,    // world/GameStatusHooks: the game window's HUD (upward hook)
  kWorkshopMaker,      // world/GameWorkshop: the game window's workshop (upward hook)
  kPlayerHatched,      // world/ItemTypes: what the game window does when the player hatches
  kEggSpawner,         // world/ItemTypes: the room's egg spawner
  kLevelDelegate,      // world/LevelScriptInterface: the level scripts' register built-in
  kSaveLoadMaker,      // world/PlayerSaveLoad: the save and load helper (upward hook)
  kStampCaches,        // world/StampScripts: room stamps' programs
  kTilesets,           // world/Tileset: loaded tilesets and their script runner (hook)
  kUnlockedLevels,     // world/UnlockedLevels: the player's unlocked levels
  // workshop
  kManualList,  // workshop/InstructionManual: the manuals' list
  // sharing
  kCreatureEntryHelper,  // sharing/CreatureEntryHelper: the named entry helper
  kCreatureServer,       // sharing/CreatureServer: the named creature server
  kNameRefusals,         // sharing/NameFilter: refused names this run
  kCount
};
