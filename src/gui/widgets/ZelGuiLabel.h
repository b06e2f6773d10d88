#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class BitmapFont;

// A text in a bitmap font, word-wrapped at spaces to a width in up to 31
// lines, aligned left, centred or right, optionally scaled and optionally
// drawn on top of all other GUI of the frame. Its size is measured from the
// font so that layouts can anchor to it.
class ZelGuiLabel : public ZelGuiElement {
 public:
  static constexpr int kMaxLines = 31;
  // The most of one line laid out and drawn, more than any screen shows: a
  // level's text of millions of characters was drawn whole every frame.
  static constexpr size_t kMostLineBytes = 4096;

  ZelGuiLabel();

  // Font, text (not wrapped anew), measurement, position; joins the list.
  ZelGuiLabel* Init(const std::string& newText, const std::string& newFontName, int x, int y, GuiList* list = nullptr);
  // Sets and wraps the text. wrap > 0 sets the wrap width; -1 (or another
  // value below 1) keeps it. The same text with -1 or the same width does nothing.
  void SetText(const std::string& newText, int wrap = -1);
  // Lays the text out again at a new wrap width; 0 or less puts it back on
  // one line (SetText alone keeps a wrap width once given one).
  void SetWrapWidth(int wrap);
  // One line when the text fits in `room` pixels, else wrapped at it (a
  // single word wider than the room still stands on a line of its own).
  void WrapToFit(float room);
  // lineHeight, lineCount and size from the font (nothing without a font).
  void MeasureSize();
  // Font by name; the size is not measured again.
  void SetFont(const std::string& name);

  void Draw(DrawLayer& layer) override;

  std::string fontName;                          // name of the font
  BitmapFont* font = nullptr;                    // from GetFont(fontName), not owned
  std::array<std::string, kMaxLines + 1> lines;  // wrapped lines; the last slot is never drawn
  std::string text;                              // the whole text
  int wrapWidth = 0;                             // wrap width; 0 or less: no wrapping
  int lineCount = 0;                             // 1 .. 31 after measuring
  int lineHeight = 0;                            // height of "Xjyg" in the font
  float lineSpacing = 1.1f;                      // line pitch as a multiple of lineHeight
  std::optional<Vector2> measuredSize;           // size as last measured
  bool centreLines = false;                      // centre each line when there are two or more
  float textScale = 1;                           // drawing scale
  int alignment = 0;                             // 2 centred, 3 right, else left

 private:
  void Wrap();
  void AddLine(std::string line);
};
