#pragma once
// The room editor headless over the play fixture: loaded step by step,
// updated frame by frame, with the mouse aimed at room points.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/UndoStack.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "world/editor/MapEditWindow.h"
#include "world/editor/MapTool.h"
#include "world/levels/PlayFixture.h"

namespace mapedit {

constexpr int kLeft = 1, kRight = 2;
constexpr int kKeyX = 88, kKeyZ = 90;

class MapEditTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    roots.WriteData("levels/template_level.mc", "// %TEMPLATE_NAME%\nname = \"%TEMPLATE_NAME%\";\n");
    editor = std::make_unique<MapEditWindow>(shared.Objects());
    editor->Start(services);
  }
  void TearDown() override {
    editor.reset();
    PlayTest::TearDown();
  }
  // Loading calls until the editor is loaded; how many it took.
  int Load() {
    int calls = 0;
    while (!editor->loaded && calls < 100) {
      editor->UpdateLoading();
      ++calls;
    }
    return calls;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) Step([&] { editor->Update(); });
  }
  // Updates as the application runs the editor: its open dialog first.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) Step([&] { editor->Tick(); });
  }
  // One frame with the keys held (the last one hit in this frame).
  void Keys(std::initializer_list<int> codes) {
    for (int code : codes) Press(code);
    Frame();
    for (int code : codes) Release(code);
    Frame();
  }
  std::string UserFile(const std::string& relative) const {
    return Files::LoadText(roots.User() + relative).value_or("<missing>");
  }
  // A room's JSON with its cells sorted: a rebuilt room lists them in the
  // order its diagram makes them.
  static Json::Value Unordered(Json::Value room) {
    Json::Value& cells = room[0]["polygon"];
    std::sort(cells.begin(), cells.end(),
              [](const Json::Value& a, const Json::Value& b) { return a.dump() < b.dump(); });
    return room;
  }
  // Fill flags of every cell, by site.
  std::map<std::pair<float, float>, bool> Fills() const {
    std::map<std::pair<float, float>, bool> fills;
    for (const VoronoiPolygon* cell : editor->Description()->cells) fills[{cell->site.x, cell->site.y}] = cell->fill;
    return fills;
  }
  // The tool of a toolbar key made current, the camera settled.
  void Choose(const std::string& key) {
    editor->Toolbar()->Select(editor->Button(key));
    Frame(2);
  }
  // The mouse over a room point (layer "main"); where it really is.
  Vector2 Aim(const Vector2& world) {
    ZelCanvas& zel = *editor->Zel();
    const Vec2f screen = zel.LayerToScreen({world.x, world.y}, *zel.FindLayer("main"));
    MoveMouse(screen.x, screen.y);
    Frame();
    return editor->MouseOn("main");
  }
  // A press and a release of a mouse button over the point.
  Vector2 Click(const Vector2& world, int button = kLeft) {
    const Vector2 at = Aim(world);
    Press(button);
    Frame();
    Release(button);
    Frame();
    return at;
  }
  // A press over one point, a drag through the others, the release at the last.
  void Drag(const std::vector<Vector2>& path, int button = kLeft) {
    Aim(path.front());
    Press(button);
    Frame();
    for (size_t i = 1; i < path.size(); ++i) Aim(path[i]);
    Release(button);
    Frame();
  }
  // A click on a GUI element's centre.
  void ClickGui(ZelGuiElement& element) {
    const Vector2 topLeft = element.GetTopLeft();
    MoveMouse(topLeft.x + element.size.x * 0.5f, topLeft.y + element.size.y * 0.5f);
    Frame();
    Press(kLeft);
    Frame();
    Release(kLeft);
    Frame();
  }
  // Inner cells (not on the border), from the room's middle outward.
  std::vector<VoronoiPolygon*> InnerCells() const {
    std::vector<VoronoiPolygon*> inner;
    const Vector2 middle(editor->Description()->Bounds()->size.x * 25, editor->Description()->Bounds()->size.y * 25);
    for (VoronoiPolygon* cell : editor->Description()->cells) {
      if (!cell->border) inner.push_back(cell);
    }
    std::sort(inner.begin(), inner.end(), [&](const VoronoiPolygon* a, const VoronoiPolygon* b) {
      return Vector2::Subtract(a->site, middle).Length() < Vector2::Subtract(b->site, middle).Length();
    });
    return inner;
  }

  std::unique_ptr<MapEditWindow> editor;
};

}  // namespace mapedit
