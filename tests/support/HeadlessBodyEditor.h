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
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/FrameClocks.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerator.h"
#include "bindings/ScriptBindings.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/gfx/Gfx.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/body/BodyToolLimb.h"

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

  HeadlessBodyEditor() : keeper_(CreateTimeKeeper(clock_)), host(*this) {
    appState->pulses.Create();
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor_);
    Key::Create();
    GameInput().Clear();
    GameInput().MouseMoved(0, 0);
    canvas.Init();
    canvas.Resize(1024, 768);
    canvas.UpdateProjection();
    NewDish();
  }
  ~HeadlessBodyEditor() {
    window.reset();
    if (dish_) dish_->Clear();
    GameInput().Clear();
  }

  // Ready for another creature, the loaded window kept: its tools let go
  // of the creature, the dish is a new one (bodies made in a reused physics
  // world would pair and step in another order), the clock, pulses, cursor
  // and keys start over, no key or button is held and the mouse is back in
  // the corner. What the window's own controls remember is the caller's to
  // put back.
  void Renew() {
    Release();
    keeper_.reset();
    clock_.now = kStartMs;
    keeper_ = CreateTimeKeeper(clock_);
    appState->pulses.Create();
    Cursor::Create(cursor_);
    Key::Create();
    GameInput().Clear();
    GameInput().MouseMoved(0, 0);
    NewDish();
  }

  // The creature and its dish let go, the loaded window kept: what an
  // input made is freed before the next one. Renew must follow before the
  // editor is used again.
  void Release() {
    if (window) window->DeactivateTools();
    host.creature = nullptr;
    if (dish_) dish_->Clear();
    dish_.reset();
  }

  DishEngine& Dish() { return *dish_; }

  // The creature (none: the default one) becomes the one edited, and the
  // window (loaded in body mode on the first call) takes the limb tool.
  void Edit(std::unique_ptr<Creature> creature) {
    if (!creature) creature = Creature::CreateDefault(dish_.get());
    creature->SetPosition(Vector2(), 0.0f);
    host.creature = creature.get();
    dish_->AddCreature(std::move(creature));
    if (!window) {
      window = BodyWindow::New(host, dish_->Objects());
      for (int calls = 0; !window->Loaded() && calls < 1000; ++calls) window->Load();
      window->active = true;
    }
    window->SetTool(window->LimbTool());
  }
  Creature* Player() const { return host.PlayerCreature(); }

  // A limb of the generator hung on the branch at the angle, outside
  // the editor; false when it could not be attached.
  bool Hang(const std::string& limb, Branch* on, float degrees) {
    LimbGenerator* generator = FindLimbGenerator(limb);
    Creature* creature = Player();
    if (generator == nullptr || creature == nullptr || on == nullptr) return false;
    std::unique_ptr<Limb> made = generator->MakeLimb(*dish_, CollisionGroupFor(creature->id), 1.0f);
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
    TickFrameClocks(*keeper_, appState->pulses);
    Shared().cursor->Update();
    window->Update(canvas);
    if (render) {
      canvas.BeginFrame();
      window->Render(canvas);
    }
    GameInput().EndUpdate();
  }

 private:
  static constexpr int64_t kStartMs = 100000;
  struct HandClock : MilliClock {
    int64_t now = kStartMs;
    int64_t NowMs() const override { return now; }
  };
  HandClock clock_;
  std::unique_ptr<TimeKeeper> keeper_;
  std::unique_ptr<Cursor> cursor_;
  std::unique_ptr<DishEngine> dish_;

  void NewDish() {
    dish_ = std::make_unique<DishEngine>(Shared());
    dish_->Init();
    dish_->live = false;
  }

 public:
  // The host over whichever dish the editor has now.
  class Host final : public BodyWindowHost {
   public:
    explicit Host(HeadlessBodyEditor& editor) : editor_(editor) {}
    Creature* PlayerCreature() const override {
      if (!editor_.dish_) return nullptr;
      for (const auto& held : editor_.dish_->creatures) {
        if (held.get() == creature) return creature->IsDestroyed() ? nullptr : creature;
      }
      return nullptr;
    }
    bool IsLive() const override { return false; }
    DishEngine* Dish() const override { return editor_.dish_.get(); }
    bool LevelFlag(const std::string&) const override { return true; }
    void DeactivateBrainTools() override {}
    bool BrainPanelOpen() const override { return false; }
    bool BrainPaintToolActive() const override { return false; }
    void HoldCameraGrab() override {}
    void HoldCameraFollow() override {}
    void ResetCameraOffset() override {}
    Creature* creature = nullptr;  // checked against the dish before use

   private:
    HeadlessBodyEditor& editor_;
  };

  ZelCanvas canvas;
  Host host;
  std::unique_ptr<BodyWindow> window;
};
