#pragma once
// The body editor headless in a played game window: the real dish, level
// and player creature over the shipped limbs, cells and lights, the
// recording draw backend, the game's cursor fed through the input state and
// a seeded generator. The fixture records a design whenever the editor
// reports a change, as the workshop does, and undoes by rebuilding the
// creature from the design before.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerator.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/limbs/Limb.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiElement.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/body/BodyToolLimb.h"
#include "world/levels/PlayFixture.h"

namespace bodytest {

class BodyEditorTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CopyShippedData({"gfx/menus", "sfx/ui"});
  }
  void TearDown() override {
    body.reset();
    host.reset();
    LimbGenerators().Clear();
    PlayTest::TearDown();
  }

  // The game window loaded with the default creature, and the body editor
  // loaded over every limb script of the data, in body mode with the limb
  // tool. Returns the number of Load calls the editor took.
  int Start(const std::string& initialize = "") {
    PlayInRoom(playtest::LevelText(initialize), 30, 20);
    LimbGenerators().Clear();
    LimbGenerators().folder = "limbs";
    LimbGenerators().LoadAll();
    host = std::make_unique<GameBodyWindowHost>(*window);
    body = BodyWindow::New(*host, shared.Objects());
    int calls = 0;
    while (!body->Loaded() && calls < 1000) {
      body->Load();
      ++calls;
    }
    body->active = true;
    body->SetTool(body->LimbTool());
    Record();
    // The camera settles on the creature; from now on the room stands
    // still, so that a point of the screen stays on one point of the room.
    for (int i = 0; i < 60; ++i) Step([&] { window->Tick(); });
    return calls;
  }

  ZelCanvas& Zel() { return *window->Zel(); }
  Creature& Player() { return *window->Player(); }
  Branch* Core() { return Player().baseBranch; }

  // One update of the editor, the design recorded when it changed.
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Step([&] {
        body->Update(Zel());
        if (body->changed) Record();
        // The creature's own frame (lights and photophores let go of what
        // was removed); the dish and its camera stand still.
        if (Creature* creature = window->Player()) creature->UpdateFrame();
      });
    }
  }
  // The design as the workshop records it, kept as the creature's cached document.
  void Record() {
    Creature* creature = window->Player();
    if (creature == nullptr) return;
    creature->cachedJson = CreatureDocument::ToJson(*creature);
    designs.push_back(CreatureDocument::ToJsonText(*creature));
  }
  // The design before the last, rebuilt as the player creature, as undo does.
  void UndoOnce() {
    body->DeactivateTools();
    ASSERT_GE(designs.size(), 2u);
    undone.push_back(designs.back());
    designs.pop_back();
    Rebuild(designs.back());
  }
  void RedoOnce() {
    body->DeactivateTools();
    ASSERT_FALSE(undone.empty());
    designs.push_back(undone.back());
    undone.pop_back();
    Rebuild(designs.back());
  }
  void Rebuild(const std::string& text) {
    window->RemovePlayerCreature();
    window->AdoptPlayerCreature(nlohmann::ordered_json::parse(text));
    Update();
  }
  std::string Document() { return CreatureDocument::ToJsonText(Player()); }

  // The mouse over a point of the "main" layer.
  void PointAt(const Vector2& world) {
    const Vec2f screen = Zel().LayerToScreen({world.x, world.y}, *Zel().FindLayer("main"));
    MoveMouse(screen.x, screen.y);
  }
  Vector2 Screen(const Vector2& world) {
    const Vec2f screen = Zel().LayerToScreen({world.x, world.y}, *Zel().FindLayer("main"));
    return Vector2(screen.x, screen.y);
  }
  // A left (1) or right (2) click where the mouse is: down for one update, up for the next.
  void Click(int button = 1) {
    Press(button);
    Update();
    Release(button);
    Update();
  }
  void ClickAt(const Vector2& world, int button = 1) {
    PointAt(world);
    Update();
    Click(button);
  }
  // A press at `from`, moved to `to` in `steps` updates, then released there.
  void Drag(const Vector2& from, const Vector2& to, int steps = 4) {
    PointAt(from);
    Update();
    Press(1);
    Update();
    for (int s = 1; s <= steps; ++s) {
      const float k = static_cast<float>(s) / static_cast<float>(steps);
      PointAt(Vector2(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k));
      Update();
    }
    Release(1);
    Update();
  }
  // Places one limb of the generator with a click at the point.
  void PlaceLimb(const std::string& name, const Vector2& at) {
    body->SelectLimbIcon(name);
    ClickAt(at);
  }
  // A limb of the generator attached straight to the branch at the angle
  // round its centre, outside the editor; the creature keeps it.
  Limb* AttachDirect(const std::string& name, Branch* to, float degrees, float distance = 25.0f) {
    LimbGenerator* generator = FindLimbGenerator(name);
    if (generator == nullptr) return nullptr;
    std::unique_ptr<Limb> limb = generator->MakeLimb(*window->dish, CollisionGroupFor(Player().id), 1.0f);
    const float radians = degrees * BranchAngles::kDegToRad;
    const Vector2 c = to->GetPosition();
    limb->SetPosition(Vector2(c.x + distance * std::cos(radians), c.y + distance * std::sin(radians)), degrees);
    if (!limb->AttachToCreature(Player(), to)) return nullptr;
    return Player().AdoptLimb(std::move(limb));
  }
  // Clicks the centre of a GUI element on the screen.
  void ClickElement(ZelGuiElement* element) {
    const Vector2 at = element->GetTopLeft();
    MoveMouse(at.x + element->size.x / 2, at.y + element->size.y / 2);
    Update();
    Click();
  }
  // A point inside the branch's outline (its body origin need not be).
  static Vector2 InsidePoint(const Branch* b) {
    const Vector2 c = b->GetPosition();
    for (float r = 0; r < 30; r += 0.5f) {
      for (float a = 0; a < 360; a += 15) {
        const Vector2 p(c.x + r * std::cos(a * BranchAngles::kDegToRad),
                        c.y + r * std::sin(a * BranchAngles::kDegToRad));
        if (b->TestPoint(p)) return p;
      }
    }
    return c;
  }
  // The limb roots hanging from the branch.
  static int LimbsOn(const Branch* b) { return static_cast<int>(b->Children().size()); }
  int ErrorsLogged() const {
    int n = 0;
    for (const std::string& line : logLines) n += line.find("ERROR") != std::string::npos ? 1 : 0;
    return n;
  }

  std::unique_ptr<GameBodyWindowHost> host;
  std::unique_ptr<BodyWindow> body;
  std::vector<std::string> designs;  // recorded designs, oldest first
  std::vector<std::string> undone;
};

}  // namespace bodytest
