#pragma once
// Shared fixture of the GUI tests: a recording backend, an 800 x 600
// device, temporary data with a fixed-width fake font ("fake": every
// character 10 wide, lines 20 high), a canvas with the game mode's
// screen-space layers, the game's cursor fed through the input state, a
// time keeper on a hand-moved clock (60 updates per second, 16 ms steps)
// and the game print captured.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/time/FrameClocks.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "gui/GuiInput.h"
#include "gui/GuiList.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/InputState.h"
#include "platform/gfx/Gfx.h"
#include "render/FontTable.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace guitest {

class HandClock : public MilliClock {
 public:
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// PNG bytes of a w x h image of one colour.
inline std::string PngBytes(int w, int h, uint32_t rgba = 0xffffffffu) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w * h), rgba);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

// A BMFont text description: printable ASCII, each glyph `advance` wide.
inline std::string FakeFontText(int advance, int lineHeight) {
  std::string t = "info face=\"fake\" size=" + std::to_string(lineHeight) + "\n";
  t += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(lineHeight - 4) +
       " scaleW=16 scaleH=16 pages=1\n";
  t += "page id=0 file=\"fake_0.png\"\n";
  t += "chars count=95\n";
  for (int c = 32; c < 127; ++c) {
    t += "char id=" + std::to_string(c) +
         " x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=" + std::to_string(advance) + " page=0\n";
  }
  return t;
}

class GuiTest : public ::testing::Test {
 protected:
  // The log mirror, fonts, asset caches, top labels and key owner set here
  // belong to `shared` and go with it.
  void SetUp() override {
    Gfx::SetDeviceSize(800, 600);
    SetLogMirror([this](const std::string& m) { logLines.push_back(m); });
    SeedGameRandom();
    const std::string font = FakeFontText(10, 20);
    const std::string page = PngBytes(16, 16);
    for (const char* name : {"fake", "rawengulk", "rawengulk_bold", "rawengulk_small"}) {
      roots.WriteData(std::string("gfx/fonts/") + name + ".xml", font);
      roots.WriteData(std::string("gfx/fonts/") + name + "_0.png", page);
    }
    GameInput().MouseMoved(0, 0);
    cursor = &shared.MakeCursor();
    keeper = &shared.MakeTimeKeeper(clock);
    canvas.Init();
    canvas.Resize(800, 600);
    for (auto [name, priority] : std::vector<std::pair<const char*, int>>{
             {"brainhud", 45}, {"draggable_panel", 53}, {"tooltips", 55}, {"hudmodal", 60}}) {
      canvas.AddLayer(name, priority, false, 1)->screenSpace = true;
    }
    canvas.UpdateProjection();
    logLines.clear();
  }
  // One update as the game runs it: the clock moves 16 ms, the time keeper
  // ticks and the shared pulses move (once made), the cursor samples, `body`
  // updates the GUI, the update ends.
  template <class F>
  void Step(F body) {
    clock.now += 16;
    TickFrameClocks(*Shared().timeKeeper, shared.State().pulses);
    Shared().cursor->Update();
    body();
    GameInput().EndUpdate();
  }
  void StepList(const GuiList& list) {
    Step([&] { UpdateGuiList(canvas, list); });
  }
  void MoveMouse(float x, float y) { GameInput().MouseMoved(x, y); }
  void Press(int code = 1) { GameInput().KeyEvent(code, true); }
  void Release(int code = 1) { GameInput().KeyEvent(code, false); }

  // Drawing records of one kind made on a layer.
  std::vector<DrawRecord> RecordsOf(DrawOp op) const {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == op) out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> TextsDrawn() const {
    std::vector<std::string> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == DrawOp::Text) out.push_back(r.text);
    }
    return out;
  }
  DrawLayer& Layer(const std::string& name) { return *canvas.FindLayer(name); }
  // Folders of the shipped data copied into the temporary data, before
  // anything loads from them: a file missing there is then really missing.
  void CopyShippedData(std::initializer_list<const char*> folders) const {
    for (const char* folder : folders) {
      std::filesystem::create_directories(roots.Data() + folder);
      std::filesystem::copy(SourceDir() + "/data/" + folder, roots.Data() + folder,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    }
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RecordingScope rec;
  TempRoots roots;
  HandClock clock;
  Cursor* cursor = nullptr;
  TimeKeeper* keeper = nullptr;
  ZelCanvas canvas;
  std::vector<std::string> logLines;
};

// A label on a panel's dark middle (about 0x1A202A) can be read.
inline void ExpectLegible(const ZelGuiLabel& label) {
  const ZelColor& c = label.colour;
  EXPECT_GT(std::min({c.GetR(), c.GetG(), c.GetB()}), 0.6f) << "'" << label.text << "' cannot be read";
}

// A dialog's title: legible, in the lighter band along the top of its panel
// (rows 22 to 97 of 440).
inline void ExpectTitleInTheBand(ZelGuiLabel& title, ZelGuiElement& panel) {
  EXPECT_FALSE(title.text.empty());
  ExpectLegible(title);
  const float middle = title.GetTopLeft().y + title.size.y / 2 - panel.ComputeScreenPosition().y;
  EXPECT_GT(middle, -220 + 22);
  EXPECT_LT(middle, -220 + 97) << "'" << title.text << "' is not in the band";
}

}  // namespace guitest
