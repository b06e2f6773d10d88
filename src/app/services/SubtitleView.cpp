/*
 * Wraps and measures subtitle text by character count at a fixed glyph size.
 */
#include "app/services/SubtitleView.h"

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a two-byte letter
    // once.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::vector<std::string> SubtitleStandIn::Wrap(const std::string& text, int width) {
  // The division is cut to a whole number: 100 pixels give 12 characters. Zero or negative widths
  // end up with one.
  size_t perLine = width > 0 ? static_cast<size_t>(width / kGlyphWidth) : 0;
  if (perLine == 0) perLine = 1;
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start <= text.size() && lines.size() < 31) {
    size_t space = text.find(' ', start);
    std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    std::string joined = line.empty() ? word : line + " " + word;
    // Breaks only a line that already holds something, so an overlong word stays whole.
    if (!line.empty() && CharacterCount(joined) > perLine) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    if (space == std::string::npos) break;
    start = space + 1;
  }
  if (!line.empty() && lines.size() < 31) lines.push_back(line);
  return lines;
}

Vector2 SubtitleStandIn::TextSize() const {
  return {kGlyphWidth * static_cast<float>(CharacterCount(text_)), text_.empty() ? 0.0f : kGlyphHeight};
}
