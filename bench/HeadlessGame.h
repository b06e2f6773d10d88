#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "app/files/PrintLogger.h"
#include "app/services/NullServices.h"
#include "app/services/ShellServices.h"
#include "app/time/TimeKeeper.h"
#include "geometry/Vector2.h"
#include "gui/ShellGuiServices.h"
#include "platform/PlatformState.h"
#include "platform/gfx/RecordingBackend.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"
#include "world/rooms/RoomGenerator.h"

class TempRoots;

// A game window played headless, as the application holds it: the shipped
// data, the player's folder in `roots`, the recording draw backend, the
// headless file windows and save-load, and a clock the bench moves one
// update at a time. What it installs and sets goes with it.
class HeadlessGame {
 public:
  struct Setup {
    bool realWorkshop = false;  // the workshop window, not the headless one
    bool runLog = false;        // the game print's run log in the user folder's logs/
  };
  explicit HeadlessGame(const TempRoots& roots) : HeadlessGame(roots, Setup()) {}
  HeadlessGame(const TempRoots& roots, const Setup& setup);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Starts the window on the level (its path under levels/) and loads it;
  // `withDish` runs once the dish is made, before the rest loads. Loading
  // stops early when the process is asked to end.
  void Load(const std::string& level, const std::function<void()>& withDish = {});
  // Builds the room into the dish; its description lives as long as the game.
  RoomGenerator& KeepRoom(std::unique_ptr<RoomGenerator> room);
  // Loads the level over a generated room of that size (in tiles), the dish
  // at speed 1.
  void LoadOverGeneratedRoom(const std::string& level, const Vector2& size);
  Level& PlayedLevel() { return *window->PlayedLevel(); }

  // The clock moves one update at 60 per second: 17, 17 or 16 ms.
  void Advance();
  // One update of the window.
  void Step() {
    Advance();
    window->Tick();
  }
  // One frame as the frame loop runs it: the update and the render.
  void Frame() {
    Step();
    window->RenderFrame();
  }

  std::unique_ptr<GameWindow> window;

 private:
  PlatformState platform_;
  AppState shared_;
  RecordingBackend backend_;
  FakeMilliClock clock_;
  std::unique_ptr<PrintLogger> logger_;
  std::unique_ptr<TimeKeeper> keeper_;
  std::unique_ptr<Cursor> cursor_;
  Options settings_;
  NullServices nulls_{Shared()};
  ShellGuiServices gui_;
  ShellServices services_;
  std::unique_ptr<RoomGenerator> room_;
  int frame_ = 0;
};
