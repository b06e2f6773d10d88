/*
 * Sets up a game without a display, loads a level into it and moves its time forward by hand. The
 * constructor installs process-wide state and fills the shared objects, which the window made in
 * Load then works with. Load must come before KeepRoom, which builds into the window's dish.
 */
#include "HeadlessGame.h"

#include <utility>

#include "app/Key.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "app/files/Assets.h"
#include "platform/Random.h"
#include "platform/Termination.h"
#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "workshop/WorkshopWindow.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/headless/HeadlessSaveLoad.h"
#include "world/headless/HeadlessWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/TilesetScriptInterface.h"

HeadlessGame::HeadlessGame(const TempRoots& roots, const Setup& setup) : backend_(RecordingBackend::Mode::CountOnly) {
  Gfx::Install(&backend_);
  Gfx::SetDeviceSize(1024, 768);
  // The shipped limbs, cells, tilesets, stamps and fonts.
  Files::SetDataRoot(SourceDir() + "/data/");
  Files::SetUserRoot(roots.User());
  ResetAssetCaches();
  shared_.fontFolder = "gfx/fonts/";
  InstallScriptBindings();
  InstallTilesetScripts();
  InstallEggSpawner();
  if (setup.realWorkshop) {
    InstallWorkshop();
  } else {
    InstallHeadlessWorkshop();
  }
  InstallHeadlessSaveLoad();
  InstallHeadlessFileWindows();
  GameRandom::SetSeed(1234);
  if (setup.runLog) logger_ = PrintLogger::RotateCrashLog(false, roots.User() + "logs/");
  keeper_ = CreateTimeKeeper(clock_);
  Cursor::Create(cursor_);
  Key::Create();
  settings_.SetDefaults(1920, 1080);
  Shared().options = &settings_;
  // The whole set is assigned first, as it would overwrite a gui pointer set earlier.
  services_ = nulls_.services;
  services_.gui = &gui_;
}

// The window goes first, while the options and the draw backend it was made with are still in
// place.
HeadlessGame::~HeadlessGame() {
  window.reset();
  Shared().gameWindow = nullptr;
  Shared().options = nullptr;
  Gfx::Install(nullptr);
}

// Loading runs in two loops so that withDish can act between them; it is skipped if loading ends
// with no dish.
void HeadlessGame::Load(const std::string& level, const std::function<void()>& withDish) {
  window = std::make_unique<GameWindow>(Shared());
  Shared().gameWindow = window.get();
  window->Start(services_);
  window->level = std::make_unique<Level>(Shared());
  window->level->InitFromScript(level);
  while (!window->dish && !window->loaded && !Termination::Requested()) window->UpdateLoading();
  if (window->dish && withDish) withDish();
  while (!window->loaded && !Termination::Requested()) window->UpdateLoading();
}

RoomGenerator& HeadlessGame::KeepRoom(std::unique_ptr<RoomGenerator> room) {
  // The member takes ownership before the build, so the returned reference outlives this call.
  room_ = std::move(room);
  window->KeepRoom(BuildRoom(*room_, *window->dish, true, window->LevelRoomServices()));
  return *room_;
}

void HeadlessGame::LoadOverGeneratedRoom(const std::string& level, const Vector2& size) {
  Load(level, [&] { KeepRoom(RoomGenerator::Generate(size)); });
  window->dish->SetSpeed(1.0f);
}

void HeadlessGame::Advance() {
  // The first three calls add 17, 17 and 16 ms, 50 in all, so 60 calls make exactly 1000 ms.
  clock_.now += (++frame_ % 3 == 0) ? 16 : 17;
  Shared().timeKeeper->Tick();
}
