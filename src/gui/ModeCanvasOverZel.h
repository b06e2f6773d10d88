#pragma once
#include <string>

#include "app/FontNames.h"
#include "app/services/GuiServices.h"
#include "gui/ZelCanvas.h"

// A game mode's canvas as the shell sees it, over the real game canvas:
// layers by name, fades and plain drawing as rectangles and text in the
// "rawengulk" font.
class ModeCanvasOverZel : public IModeCanvas {
 public:
  static constexpr const char* kTextFont = FontName::kRegular;

  // Makes and initialises the game canvas ("NEW ZELCANVAS", "main", "hud").
  ModeCanvasOverZel();

  // The game canvas itself, for modes that draw with the full toolkit.
  ZelCanvas& Zel() { return canvas_; }

  void AddLayer(const std::string& name, int priority, bool persistent, float scale) override;
  bool HasLayer(const std::string& name) const override;
  void SetScreenSpace(const std::string& name) override;
  void SetLayerScale(const std::string& name, float scale) override;
  void CopyView(const std::string& target, const std::string& source) override;
  void SetOffset(float x, float y) override;
  void Resize(int width, int height) override;
  void UpdateProjection() override;
  void BeginFrame() override;
  void FillRect(const std::string& layer, const ZelColor& colour, float x, float y, float width, float height) override;
  void DrawText(const std::string& layer, const std::string& text, float x, float y, const ZelColor& colour) override;
  void RenderLayers() override;
  Canvas* DrawingCanvas() override { return &canvas_; }

 private:
  ZelCanvas canvas_;
};

// The game canvas under a mode canvas, none for other kinds of canvas.
ZelCanvas* ZelCanvasOf(IModeCanvas& canvas);
// The same, or a spare canvas that lives as long as the process for other
// kinds (which do not draw).
ZelCanvas& ZelCanvasOrSpare(IModeCanvas& canvas);
