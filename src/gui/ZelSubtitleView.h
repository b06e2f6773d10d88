#pragma once
#include <string>
#include <vector>

#include "app/FontNames.h"
#include "app/SubtitleView.h"
#include "gui/ZelGuiLabel.h"
#include "gui/ZelGuiShape.h"

// The voice lines' subtitle over the toolkit: a one-line label anchored at
// screen fractions, a dark rectangle laid out behind it as its child, and a
// label that is never drawn and only word-wraps the whole subtitle.
class ZelSubtitleView : public ISubtitleView {
 public:
  static constexpr const char* kFont = FontName::kBold;

  ZelSubtitleView();

  void Place(float fx, float fy) override;
  std::vector<std::string> Wrap(const std::string& text, int width) override;
  void SetText(const std::string& text) override;
  const std::string& Text() const override { return label.text; }
  Vector2 TextSize() const override { return label.size; }
  void SetPanel(bool shown, Vector2 size) override;
  // Lays out and draws only on a game canvas (ModeCanvasOverZel).
  void Update(IModeCanvas& canvas) override;
  void Draw(IModeCanvas& canvas) override;
  // Layout and fades with the game canvas (none: nothing moves).
  void LayOut(ZelCanvas* canvas);
  // Panel then label on the layer (none: nothing drawn).
  void DrawOn(DrawLayer* layer);

  ZelGuiLabel label;      // the segment shown
  ZelGuiShape panel;      // behind the label
  ZelGuiLabel wrapLabel;  // the whole subtitle, wrapped; never drawn
};
