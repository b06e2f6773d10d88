#pragma once
#include <string_view>

class BitmapFont;

// Text measures of a bitmap font as the widgets use them; no font measures 0.

// Width of the widest line.
float GuiTextWidth(const BitmapFont* font, std::string_view text);
// The font's line height times the number of lines of the text.
float GuiTextHeight(const BitmapFont* font, std::string_view text);
