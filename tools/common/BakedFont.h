/*
 * Loads a font's glyph table and page image into a Font, then measures, wraps and draws text with
 * it. LoadFont has to succeed first; the other functions only read the Font. Text is taken byte by
 * byte, and a byte without a glyph takes no width and draws nothing. Drawing goes through a
 * callback, so clipping and blending are the caller's work.
 */
#pragma once
// The game's baked bitmap fonts (gfx/fonts/<name>.xml and <name>_0.png) read
// by the asset tools that write text into their pictures. Header only: each
// tool is one small program.
#include <stb/stb_image.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace bakedfont {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
};

struct Font {
  std::map<int, Glyph> glyphs;
  std::vector<uint8_t> page;  // RGBA
  int pageW = 0, pageH = 0;
  int lineHeight = 0;
};

// The leading space makes the key match as a whole word: "x" in "char id=65 x=12" finds " x=", and
// skipping key length + 2 leaves "12". A missing key gives 0, but a value that does not start with
// a number makes stoi throw.
inline int Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? 0 : std::stoi(line.substr(at + key.size() + 2));
}

inline bool LoadFont(const std::string& data, const std::string& name, Font& font) {
  std::ifstream in(data + "/gfx/fonts/" + name + ".xml");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("common", 0) == 0) font.lineHeight = Field(line, "lineHeight");
    // The space after "char" keeps a line starting with "chars" from being read as a glyph.
    if (line.rfind("char ", 0) != 0) continue;
    Glyph g{Field(line, "x"),       Field(line, "y"),       Field(line, "width"),   Field(line, "height"),
            Field(line, "xoffset"), Field(line, "yoffset"), Field(line, "xadvance")};
    font.glyphs[Field(line, "id")] = g;
  }
  int channels = 0;
  // The final 4 forces RGBA whatever the file holds. On failure the glyphs are already filled in,
  // so use the font only after true.
  uint8_t* pixels = stbi_load((data + "/gfx/fonts/" + name + "_0.png").c_str(), &font.pageW, &font.pageH, &channels, 4);
  if (pixels == nullptr) return false;
  font.page.assign(pixels, pixels + static_cast<size_t>(font.pageW * font.pageH * 4));
  stbi_image_free(pixels);
  return true;
}

inline int TextWidth(const Font& font, const std::string& text) {
  int width = 0;
  for (unsigned char c : text) {
    auto found = font.glyphs.find(c);
    if (found != font.glyphs.end()) width += found->second.advance;
  }
  return width;
}

// Calls plot(x, y, alpha) for every glyph pixel of the text, its top-left at (x, y).
template <class Plot>
void DrawText(const Font& font, int x, int y, const std::string& text, Plot plot) {
  for (unsigned char c : text) {
    auto found = font.glyphs.find(c);
    if (found == font.glyphs.end()) continue;
    const Glyph& g = found->second;
    for (int gy = 0; gy < g.h; ++gy) {
      for (int gx = 0; gx < g.w; ++gx) {
        const float a = font.page[static_cast<size_t>(((g.y + gy) * font.pageW + g.x + gx) * 4 + 3)] / 255.0f;
        if (a > 0) plot(x + g.xoff + gx, y + g.yoff + gy, a);
      }
    }
    x += g.advance;
  }
}

// The words of the text in lines no wider than `width`.
inline std::vector<std::string> Wrap(const Font& font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  // Ends the current word: it joins the line if the result fits, otherwise it starts the next one.
  // A word wider than `width` is not split but gets its own line.
  auto flush = [&] {
    if (word.empty()) return;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(font, joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace bakedfont
