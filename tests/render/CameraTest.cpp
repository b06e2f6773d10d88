#include <gtest/gtest.h>

#include <memory>

#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/InputState.h"
#include "render/Camera.h"
#include "render/CameraAttractor.h"
#include "render/CameraCanvas.h"
#include "render/CameraTarget.h"
#include "render/DrawLayer.h"
#include "support/TestServices.h"

namespace {

// A canvas whose "main" layer draws `pixelsPerUnit / zoom` pixels per world
// unit, the camera position at the screen centre, so zooming out widens the view.
class FakeCanvas : public CameraCanvas {
 public:
  FakeCanvas() {
    main.name = "main";
    Refresh();
  }
  Vec2f ScreenSize() const override { return screen; }
  Vec2f CameraPosition() const override { return camera; }
  void SetCameraPosition(Vec2f p) override {
    camera = p;
    Refresh();
  }
  float Zoom() const override { return zoom; }
  void SetZoom(float z) override {
    zoom = z;
    Refresh();
  }
  DrawLayer* FindLayer(const std::string& name) const override {
    return name == "main" ? const_cast<DrawLayer*>(&main) : nullptr;
  }
  Vec2f ScreenToLayer(Vec2f p, const DrawLayer* layer) override {
    const Affine2D& m = layer->Matrix();
    return {(p.x - m.tx) / m.ix, (p.y - m.ty) / m.jy};
  }
  Vec2f MouseOnLayer(const std::string& name) override {
    return ScreenToLayer({Shared().cursor->position.x, Shared().cursor->position.y}, FindLayer(name));
  }
  void Refresh() {
    const float k = pixelsPerUnit / zoom;
    Affine2D m;
    if (centred) m.Translate(screen.x / 2 + camera.x * k, screen.y / 2 + camera.y * k);
    m.Scale(k, k);
    main.SetMatrix(m);
  }

  DrawLayer main;
  Vec2f screen{1000, 800};
  Vec2f camera;
  float zoom = 1;
  float pixelsPerUnit = 1;
  bool centred = true;  // false: the view stays at the screen's corner
};

class FakeBody : public CameraTarget {
 public:
  explicit FakeBody(Vector2 p, bool branch = false) : position(p), branch(branch) {}
  bool BelongsToBranch() const override { return branch; }
  bool IsLivingBranch() const override { return alive; }
  Vector2 CreatureCenter() const override { return {position.x + 1, position.y + 1}; }
  Vector2 BodyPosition() const override { return position; }
  CameraCreature* OwningCreature() const override { return reinterpret_cast<CameraCreature*>(creatureTag); }

  Vector2 position;
  bool branch;
  bool alive = true;
  uintptr_t creatureTag = 0;
};

class CameraTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    GameInput().MouseMoved(500, 400);  // screen centre: no mouse look
    Key::Create();
    shared.MakeCursor();
    shared.MakeTimeKeeper(clock);
    Shared().timeKeeper->targetRate = 30;
    camera.SetCanvas(&canvas);
  }
  void TearDown() override { Camera::SetLiveQuery(nullptr); }
  // One game update: the clock moves 33 ms, input is sampled, the camera steps.
  void Step() {
    clock.now += 33;
    Shared().timeKeeper->Tick();
    Shared().cursor->Update();
    camera.Update();
    GameInput().EndUpdate();
  }

  FakeMilliClock clock;
  FakeCanvas canvas;
  Camera camera{shared.Objects()};
};

TEST_F(CameraTest, FirstUpdateTakesCanvasZoomAndJumpsThenSmooths) {
  canvas.zoom = 3;
  GameInput().KeyEvent(65, true);  // A pans +x
  Step();
  EXPECT_FLOAT_EQ(camera.zoom, 3);
  EXPECT_FALSE(camera.JumpsNextUpdate());
  EXPECT_FLOAT_EQ(canvas.camera.x, 250);  // jumped, not smoothed
  EXPECT_FLOAT_EQ(camera.player.x, 250);
  Step();
  EXPECT_FLOAT_EQ(camera.player.x, 500);
  EXPECT_FLOAT_EQ(canvas.camera.x, 250 + 250 * 0.15f);  // 15% of the way per update
  // No targets: the framing leaves the anchor alone.
  EXPECT_TRUE(camera.anchor.IsZero());
}

TEST_F(CameraTest, KeysPanEachWayUnlessModifiedOrLocked) {
  struct Case {
    int key;
    float dx, dy;
  };
  for (const Case c : {Case{65, 250, 0}, Case{68, -250, 0}, Case{87, 0, 250}, Case{83, 0, -250}}) {
    camera.ResetPlayerOffset();
    GameInput().Clear();
    GameInput().KeyEvent(c.key, true);
    Step();
    EXPECT_FLOAT_EQ(camera.player.x, c.dx) << c.key;
    EXPECT_FLOAT_EQ(camera.player.y, c.dy) << c.key;
  }
  camera.ResetPlayerOffset();
  GameInput().Clear();
  GameInput().KeyEvent(65, true);
  camera.LockKeysThisUpdate();
  Step();
  EXPECT_TRUE(camera.player.IsZero());
  EXPECT_FALSE(camera.KeysLocked());  // one-update switch
  GameInput().KeyEvent(17, true);     // Control held
  Step();
  EXPECT_TRUE(camera.player.IsZero());
}

TEST_F(CameraTest, ZoomKeysAndWheelStayWithinClamps) {
  canvas.zoom = 5;
  GameInput().KeyEvent(109, true);
  Step();
  // -1 + 0.5 is no longer the "canvas zoom" mark: -0.5 is raised to the 0.5 floor.
  EXPECT_FLOAT_EQ(camera.zoom, 0.5f);
  Step();
  EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_FLOAT_EQ(camera.zoom, 20.0f);
  GameInput().Clear();
  camera.zoom = 0.6f;
  GameInput().WheelMoved(1);  // away from the user zooms in by zoomRate
  Step();
  EXPECT_FLOAT_EQ(camera.zoom, 0.5f);
  camera.HoldWheelThisUpdate();  // switched off for one update
  GameInput().WheelMoved(-1);
  Step();
  EXPECT_FLOAT_EQ(camera.zoom, 0.5f);
  EXPECT_TRUE(camera.WheelZooms());
}

TEST_F(CameraTest, DragPansIgnoresJumpsAndLandsInPlayerOnRelease) {
  canvas.centred = false;
  canvas.Refresh();
  Step();
  GameInput().KeyEvent(1, true);
  Step();  // press: the grab point is the mouse on "main"
  EXPECT_FLOAT_EQ(camera.GrabPoint().x, 500);
  GameInput().MouseMoved(510, 400);
  Step();
  EXPECT_FLOAT_EQ(camera.Grab().x, 1000);  // 10 units * 100
  GameInput().MouseMoved(900, 400);        // a jump of 39000 canvas units
  Step();
  EXPECT_FLOAT_EQ(camera.Grab().x, 1000);
  GameInput().MouseMoved(512, 400);
  Step();
  EXPECT_FLOAT_EQ(camera.Grab().x, 1200);
  GameInput().KeyEvent(1, false);
  Step();
  EXPECT_FLOAT_EQ(camera.player.x, 1200);
  EXPECT_TRUE(camera.Grab().IsZero());
  EXPECT_TRUE(camera.GrabPoint().IsZero());
}

TEST_F(CameraTest, PressOnAGuiElementStartsNoDrag) {
  GameInput().KeyEvent(1, true);
  clock.now += 33;
  Shared().timeKeeper->Tick();
  Shared().cursor->Update();
  Shared().cursor->MarkUsed();
  camera.Update();
  EXPECT_TRUE(camera.GrabPoint().IsZero());
}

TEST_F(CameraTest, MouseLookPointsAwayFromTheCursor) {
  GameInput().MouseMoved(600, 300);
  Step();
  EXPECT_FLOAT_EQ(camera.MouseOffset().x, -100);
  EXPECT_FLOAT_EQ(camera.MouseOffset().y, 100);
  camera.mouseLook = false;
  Step();
  EXPECT_TRUE(camera.MouseOffset().IsZero());
}

TEST_F(CameraTest, AttractorsNearTheTargetsAreFramedUntilTheirTimerRunsOut) {
  FakeBody body({0, 0});
  camera.SetTarget(&body);
  struct Case {
    float x;
    bool framed;
  };
  for (const Case c : {Case{500, true}, Case{600, false}}) {
    CameraAttractor a;
    a.position = {c.x, 0};
    camera.attractors = {&a};
    camera.anchor = Vector2();
    Step();
    EXPECT_EQ(a.active, c.framed) << c.x;
    // The framing centre is the middle of body and attractor, a quarter of the way per update.
    EXPECT_FLOAT_EQ(camera.anchor.x, c.framed ? c.x / 2 * 0.25f : 0) << c.x;
  }
  // Once the body moves away, the active attractor is still framed until its 2.5 s run out.
  CameraAttractor a;
  a.position = {500, 0};
  camera.attractors = {&a};
  Step();
  ASSERT_TRUE(a.active);
  body.position = {-5000, 0};
  int updates = 0;
  while (a.active && updates < 200) {
    Step();
    ++updates;
  }
  EXPECT_EQ(updates, 2500 / 33 + 1);
}

// A lone body far from an attractor in range: the framing leans toward the
// attractor but keeps the body well inside the view, along either axis.
TEST_F(CameraTest, AnAttractorNeverPullsALoneBodyOutOfView) {
  canvas.pixelsPerUnit = 2;  // a view of 500 x 400 world units
  for (const Vector2 at : {Vector2(520, 0), Vector2(0, 520), Vector2(-400, -400)}) {
    FakeBody body({0, 0});
    camera.SetTarget(&body);
    CameraAttractor a;
    a.position = at;
    camera.attractors = {&a};
    camera.anchor = Vector2();
    camera.JumpNextUpdate();
    for (int i = 0; i < 100; ++i) Step();
    ASSERT_TRUE(a.active) << at.ToString(true);
    EXPECT_GT(camera.anchor.x * at.x + camera.anchor.y * at.y, 0) << at.ToString(true);
    EXPECT_TRUE(camera.ViewBox().ContainsBox(Box::NewFromVectors({-100, -100}, {200, 200}))) << at.ToString(true);
  }
}

TEST_F(CameraTest, TwoTargetsZoomOutUntilTheyFitThenHold) {
  FakeBody a({0, 0}), b({3000, 0});
  camera.targets = {&a, &b};
  canvas.zoom = 1;
  camera.zoom = 1;
  camera.UpdateViewBox();
  float last = camera.zoom;
  int outs = 0;
  for (int i = 0; i < 400; ++i) {
    Step();
    if (camera.zoom > last) {
      EXPECT_NEAR(camera.zoom - last, 0.07f, 1e-4);
      ++outs;
    }
    last = camera.zoom;
  }
  EXPECT_GT(outs, 10);
  // The box around both targets with the framing's 130 margin less its 40 slack.
  EXPECT_TRUE(camera.ViewBox().ContainsBox(Box::NewFromVectors({-90, -90}, {3180, 180})));
}

TEST_F(CameraTest, DeadBranchTargetsAreDroppedOthersStay) {
  FakeBody branch({0, 0}, true), loose({10, 10});
  branch.creatureTag = 42;
  camera.targets = {&loose, &branch};
  EXPECT_EQ(reinterpret_cast<uintptr_t>(camera.TargetCreature()), 42u);
  Step();
  EXPECT_EQ(camera.targets.size(), 2u);
  branch.alive = false;
  Step();
  ASSERT_EQ(camera.targets.size(), 1u);
  EXPECT_EQ(camera.targets[0], &loose);
  EXPECT_EQ(camera.TargetCreature(), nullptr);
}

TEST_F(CameraTest, LiveModeZoomsTheCanvasFurtherOut) {
  Camera::SetLiveQuery([] { return true; });
  canvas.zoom = 5;
  camera.zoom = 5;
  Step();
  EXPECT_FLOAT_EQ(canvas.zoom, 5 + 3.5f * 0.15f);
}

TEST_F(CameraTest, ShiftCLogsOneLinePerUpdate) {
  LogCapture log;
  GameInput().KeyEvent(16, true);
  GameInput().KeyEvent(67, true);
  camera.anchor = {1.7f, -2.9f};
  Step();
  Step();
  int lines = 0;
  for (const std::string& line : log.lines) lines += line.rfind("CAMERA     zoom ", 0) == 0;
  EXPECT_EQ(lines, 2);
  EXPECT_NE(log.lines[0].find("    anchor 1, -2    player "), std::string::npos) << log.lines[0];
}

TEST(BoxAroundPoints, SpansThePointsAndIsEmptyForNone) {
  Box box = Box::NewXYWH(1, 2, 3, 4);
  BoxAroundPoints(box, {});
  EXPECT_TRUE(box.pos.IsZero() && box.size.IsZero());
  BoxAroundPoints(box, {{5, -1}, {2, 3}, {4, 7}});
  EXPECT_FLOAT_EQ(box.pos.x, 2);
  EXPECT_FLOAT_EQ(box.pos.y, -1);
  EXPECT_FLOAT_EQ(box.size.x, 3);
  EXPECT_FLOAT_EQ(box.size.y, 8);
}

}  // namespace
