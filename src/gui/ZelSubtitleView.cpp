/*
 * Shows a subtitle as an anchored label over a dark panel, with a second label used only to break
 * text into lines. The setters just store text, place and panel size; Update lays the two out and
 * Draw puts them on the "hud" layer. Both do nothing when the canvas is not a game canvas.
 */
#include "gui/ZelSubtitleView.h"

#include "gui/ModeCanvasOverZel.h"

ZelSubtitleView::ZelSubtitleView() {
  label.Init("", kFont, 0, 0);
  label.SetMargin(0);
  label.SetAnchorModeX(5);
  label.SetAnchorModeY(5);
  label.centred = true;
  Place(0.5f, 0.78f);

  panel.Init(0, 0, 100, 100, 0);
  panel.SetParent(&label, 2, 2, 0);
  panel.centred = true;
  panel.colour = ZelColor(0, 0, 0, 0.75f);
  // Appears and goes with the text at once rather than easing.
  panel.fade.speed = 1.0f;

  wrapLabel.Init("", kFont, 0, 0);
}

void ZelSubtitleView::Place(float fx, float fy) { label.SetAnchorFactor(fx, fy); }

std::vector<std::string> ZelSubtitleView::Wrap(const std::string& text, int width) {
  // Done on the spare label so that the text and size of the one on screen stay untouched.
  wrapLabel.SetText(text, width);
  // An empty text still leaves one (empty) line, which reads as no subtitle.
  return std::vector<std::string>(wrapLabel.lines.begin(), wrapLabel.lines.begin() + wrapLabel.lineCount);
}

void ZelSubtitleView::SetText(const std::string& text) { label.SetText(text, -1); }

void ZelSubtitleView::SetPanel(bool shown, Vector2 size) {
  panel.SetShown(shown);
  // Hiding ignores the size passed in and keeps the last one.
  if (shown) panel.size = size;
}

void ZelSubtitleView::Update(IModeCanvas& canvas) { LayOut(ZelCanvasOf(canvas)); }

void ZelSubtitleView::Draw(IModeCanvas& canvas) {
  ZelCanvas* zel = ZelCanvasOf(canvas);
  DrawOn(zel ? zel->FindLayer("hud") : nullptr);
}

void ZelSubtitleView::LayOut(ZelCanvas* canvas) {
  if (!canvas) return;
  panel.Update(*canvas);
  label.Update(*canvas);
}

void ZelSubtitleView::DrawOn(DrawLayer* layer) {
  if (!layer) return;
  // The panel goes first so that the text lies on top of it.
  panel.DrawAll(*layer);
  label.DrawAll(*layer);
}
