/*
 * Turns a text into at most 31 stored lines, measures them and draws them aligned in the measured
 * box. SetText resets the lines, fills them through Wrap or as a single line, then measures; a new
 * wrap width takes the same path. Draw only reads the stored lines, so a changed font moves no
 * line break until the text is laid out again.
 */
#include "gui/widgets/ZelGuiLabel.h"

#include <algorithm>
#include <string_view>

#include "gui/Fonts.h"
#include "gui/GuiText.h"
#include "platform/Termination.h"
#include "render/DrawLayer.h"

ZelGuiLabel::ZelGuiLabel() = default;

ZelGuiLabel* ZelGuiLabel::Init(const std::string& newText, const std::string& newFontName, int x, int y,
                               GuiList* list) {
  fontName = newFontName;
  font = GetFont(fontName);
  lines.fill("");
  SetText(newText, -1);
  // SetText returns early for an empty text on a new label, so this call is what gives it one line
  // and a height.
  MeasureSize();
  position = {static_cast<float>(x), static_cast<float>(y)};
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiLabel::SetFont(const std::string& name) {
  fontName = name;
  font = GetFont(name);
}

void ZelGuiLabel::AddLine(std::string line) {
  if (line.size() > kMostLineBytes) {
    // With a three-byte character at bytes 4095 to 4097, byte 4096 is a continuation byte, so the
    // cut steps back to 4095 and drops the character whole.
    size_t cut = kMostLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    line.resize(cut);
  }
  lines[static_cast<size_t>(lineCount)] = std::move(line);
  if (lineCount < kMaxLines) ++lineCount;
}

void ZelGuiLabel::Wrap() {
  // Lines break only after a space. A word wider than the wrap width never
  // breaks: it ends up on a line of its own, however wide. A line is
  // measured anew at each character, so a text of millions takes long: it
  // is laid out no further than its last drawn line, and no further at all
  // once the game is asked to end.
  constexpr size_t kCharsPerEndCheck = 4096;
  size_t lineStart = 0;
  size_t afterSpace = 0;
  const size_t n = text.size();
  for (size_t c = 0; c < n; ++c) {
    if (c % kCharsPerEndCheck == kCharsPerEndCheck - 1 && Termination::Poll()) {
      AddLine(text.substr(lineStart, c - lineStart));
      return;
    }
    const std::string_view head(text.data() + lineStart, c - lineStart);
    if (!head.empty() && head.back() == ' ') afterSpace = c;
    // At 10 pixels a character and a wrap width of 70, "one two three" reaches 70 at "one two" and
    // stores "one"; the next line starts at "two". Right after a break afterSpace equals
    // lineStart, which prevents another break before a new space.
    if (afterSpace != lineStart && GuiTextWidth(font, head) >= static_cast<float>(wrapWidth)) {
      AddLine(text.substr(lineStart, afterSpace - 1 - lineStart));
      lineStart = afterSpace;
      if (lineCount == kMaxLines) return;
    }
    if (c == n - 1) AddLine(text.substr(lineStart));
  }
}

void ZelGuiLabel::SetText(const std::string& newText, int wrap) {
  if (newText == text && (wrap == -1 || wrap == wrapWidth)) return;
  text = newText;
  lineCount = 0;
  if (wrap > 0) wrapWidth = wrap;
  lines.fill("");
  if (wrapWidth < 1 || text.empty()) {
    AddLine(text);
  } else {
    Wrap();
  }
  MeasureSize();
}

void ZelGuiLabel::SetWrapWidth(int wrap) {
  wrap = std::max(wrap, 0);
  if (wrap == wrapWidth) return;
  wrapWidth = wrap;
  // SetText skips a text equal to the stored one, so the field is emptied first to force the new
  // layout.
  std::string kept = std::move(text);
  text.clear();
  SetText(kept);
}

void ZelGuiLabel::WrapToFit(float room) {
  if (font == nullptr) return;
  const bool wraps = room >= 1.0f && GuiTextWidth(font, text) > room;
  SetWrapWidth(wraps ? static_cast<int>(room) : 0);
}

void ZelGuiLabel::MeasureSize() {
  if (font == nullptr) return;
  lineHeight = static_cast<int>(GuiTextHeight(font, "Xjyg"));
  lineCount = std::clamp(lineCount, 1, kMaxLines);
  const float h = static_cast<float>(lineHeight);
  if (lineCount == 1) {
    size = {GuiTextWidth(font, lines[0]), h};
  } else {
    const float n = static_cast<float>(lineCount);
    // Three lines of height 10 at spacing 1.1 give 30 + 2 = 32. The extra pitch counts only
    // between lines: Draw steps down by 11, so the last line runs from 22 to 32.
    size = {static_cast<float>(wrapWidth), h * n + h * (n - 1) * (lineSpacing - 1)};
  }
  measuredSize = size;
}

void ZelGuiLabel::Draw(DrawLayer& layer) {
  if (DeferToTop(true)) return;
  if (!(GetAlpha() > 0)) return;
  Vector2 t = GetTopLeft();
  layer.PushMatrix();
  ApplyColor(layer);
  layer.Scale(textScale, textScale);
  // The matrix scales positions too: a top-left of 100 at textScale 2 becomes 50 here and still
  // lands on 100. textScale must not be 0.
  t.DivideByScalar(textScale);
  float y = t.y;
  for (int i = 0; i < lineCount; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (font == nullptr) {
      layer.DrawList::DrawText(line, t.x, y);
    } else {
      float x = t.x;
      if (alignment == 2 || (centreLines && lineCount > 1)) {
        x = t.x + (size.x - GuiTextWidth(font, line)) * 0.5f;
      } else if (alignment == 3) {
        x = t.x + size.x - GuiTextWidth(font, line);
      }
      layer.DrawText(line, static_cast<int>(x), static_cast<int>(y), fontName, 0);
    }
    y += static_cast<float>(lineHeight) * lineSpacing;
  }
  layer.PopMatrix();
}
