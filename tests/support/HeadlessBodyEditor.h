#pragma once
// The body editor without a game window, for benchmarks and fuzz targets:
// a dish that is not live, one creature in it, the shipped limbs, cells and
// lights, the game's cursor and keyboard fed through the input state, a
// canvas of 1024 x 768 and a clock moved by hand. Header-only: fuzz targets
// do not link the test support library.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/MilliClock.h"
#include "app/TimeKeeper.h"
#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerators.h"
#include "bindings/ScriptBindings.h"
#include "body/Branch.h"
#include "body/Creature.h"
#include "body/DishEngine.h"
#include "body/Limb.h"
#include "gui/ZelCanvas.h"
#include "platform/Files.h"
#include "platform/InputState.h"
#include "platform/gfx/Gfx.h"
#include "workshop/BodyWindow.h"
#include "workshop/BodyWindowHost.h"
#include "workshop/LimbTool.h"

class HeadlessBodyEditor {
 public:
  // Once per program: the data folder, the script bindings and the limbs, in
  // the AppState current then. Editors made later use that same AppState,
  // so its caches and limbs serve every one of them.
  static void UseData(const std::string& dataRoot) {
    static bool ready = [&] {
      Files::SetDataRoot(dataRoot);
      ResetAssetCaches();
      InstallScriptBindings();
      LimbGenerators().folder = "limbs";
      LimbGenerators().LoadAll();
      return true;
    }();
    (void)ready;
  }

  HeadlessBodyEditor() : keeper_(CreateTimeKeeper(clock_)), host(dish) {
    appState->pulses.Create();
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor_);
    Key::Create();
    GameInput().Clear();
    canvas.Init();
    canvas.Resize(1024, 768);
    canvas.UpdateProjection();
    dish.Init();
    dish.live = false;
  }
  ~HeadlessBodyEditor() {
    window.reset();
    dish.Clear();
    GameInput().Clear();
  }

  // The creature (none: the default one) becomes the one edited, and the
  // window is loaded in body mode with the limb tool.
  void Edit(std::unique_ptr<Creature> creature) {
    if (!creature) creature = Creature::CreateDefault(&dish);
    creature->SetPosition(Vector2(), 0.0f);
    host.creature = creature.get();
    dish.AddCreature(std::move(creature));
    window = BodyWindow::New(host);
    for (int calls = 0; !window->loaded && calls < 1000; ++calls) window->Load();
    window->active = true;
    window->SetTool(window->limbTool);
  }
  Creature* Player() const { return host.PlayerCreature(); }

  // A limb of the generator hung on the branch at the angle, outside
  // the editor; false when it could not be attached.
  bool Hang(const std::string& limb, Branch* on, float degrees) {
    LimbGenerator* generator = FindLimbGenerator(limb);
    Creature* creature = Player();
    if (generator == nullptr || creature == nullptr || on == nullptr) return false;
    std::unique_ptr<Limb> made = generator->MakeLimb(dish, CollisionGroupFor(creature->id), 1.0f);
    if (!made) return false;
    const float radians = degrees * BranchAngles::kDegToRad;
    const Vector2 c = on->GetPosition();
    made->SetPosition(Vector2(c.x + 20.0f * std::cos(radians), c.y + 20.0f * std::sin(radians)), degrees);
    if (!made->AttachToCreature(*creature, on)) return false;
    creature->AdoptLimb(std::move(made));
    return true;
  }

  // The mouse over a point of "main".
  void PointAt(const Vector2& world) {
    const Vec2f screen = canvas.LayerToScreen({world.x, world.y}, *canvas.FindLayer("main"));
    GameInput().MouseMoved(screen.x, screen.y);
  }
  // One update: the clock, the cursor, the editor (and its drawing when asked).
  void Update(bool render = false) {
    clock_.now += 16;
    keeper_->Tick();
    appState->pulses.Update();
    theCursor->Update();
    window->Update(canvas);
    if (render) {
      canvas.BeginFrame();
      window->Render(canvas);
    }
    GameInput().EndUpdate();
  }

 private:
  struct HandClock : MilliClock {
    int64_t now = 100000;
    int64_t NowMs() const override { return now; }
  };
  HandClock clock_;
  std::unique_ptr<TimeKeeper> keeper_;
  std::unique_ptr<Cursor> cursor_;

 public:
  ZelCanvas canvas;
  DishEngine dish;
  DishBodyWindowHost host;
  std::unique_ptr<BodyWindow> window;
};
