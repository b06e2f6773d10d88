/*
 * Starts a mode on the game's GUI services and looks through its canvas at the ZelCanvas beneath.
 * Start comes first, since the mode's canvas is used from then on; the layer list and flags are
 * checked next, and last the fade overlay is seen to arrive in "hud".
 */
#include <gtest/gtest.h>

#include "app/GameMode.h"
#include "app/services/NullServices.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ShellGuiServices.h"
#include "support/TestServices.h"

namespace {

class PlainMode : public GameMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void Render() override {}
};

// A mode started over the real game canvas gets every layer with its flags,
// and its fade overlay lands in "hud" as drawing.
TEST(ModeCanvasOverZel, ModeLayersAndFadesOnTheGameCanvas) {
  ShellGuiServices gui;
  NullServices nulls{TestServices::Objects()};
  nulls.services.gui = &gui;
  PlainMode mode;
  mode.Start(nulls.services);
  // The cast is unchecked: it holds because the GUI service set above is ShellGuiServices, not the
  // null one.
  ZelCanvas& canvas = static_cast<ModeCanvasOverZel&>(*mode.canvas).Zel();
  EXPECT_EQ(canvas.LayerOrder().size(), 18u);
  EXPECT_EQ(canvas.LayerOrder().front()->name, "bgcolor");
  EXPECT_EQ(canvas.LayerOrder().back()->name, "hudmodal");
  EXPECT_EQ(canvas.FindLayer("main")->scale, 20.0f);
  EXPECT_TRUE(canvas.FindLayer("brainfx")->screenSpace);
  EXPECT_FALSE(canvas.FindLayer("static")->screenSpace);
  EXPECT_TRUE(canvas.FindLayer("static")->persistent);

  mode.fadeFromBlack.Reset();
  mode.canvas->BeginFrame();
  // Empty before the fades are drawn, so what is found afterwards came from DrawFades.
  EXPECT_TRUE(canvas.FindLayer("hud")->IsEmpty());
  mode.DrawFades("hud");
  EXPECT_FALSE(canvas.FindLayer("hud")->IsEmpty());
  EXPECT_EQ(canvas.FindLayer("hud")->Alpha(), 1.0f);
}

}  // namespace
