/*
 * Measures text for widgets, treating a missing font as zero size.
 */
#include "gui/GuiText.h"

#include <algorithm>

#include "platform/gfx/BitmapFont.h"

float GuiTextWidth(const BitmapFont* font, std::string_view text) {
  return font == nullptr ? 0.0f : font->TextWidth(text);
}

float GuiTextHeight(const BitmapFont* font, std::string_view text) {
  if (font == nullptr) return 0.0f;
  // Empty text counts as one line, and "a\n" as two.
  const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
  return font->LineHeight() * static_cast<float>(lines);
}
