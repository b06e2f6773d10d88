// cheatsheet <data folder>: the workshop's keys, written with the game's
// bitmap fonts onto the cheatsheet picture.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
};

struct Font {
  std::map<int, Glyph> glyphs;
  std::vector<uint8_t> page;  // RGBA
  int pageW = 0, pageH = 0;
  int lineHeight = 0;
};

int Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? 0 : std::stoi(line.substr(at + key.size() + 2));
}

bool LoadFont(const std::string& data, const std::string& name, Font& font) {
  std::ifstream in(data + "/gfx/fonts/" + name + ".xml");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("common", 0) == 0) font.lineHeight = Field(line, "lineHeight");
    if (line.rfind("char ", 0) != 0) continue;
    Glyph g{Field(line, "x"), Field(line, "y"), Field(line, "width"), Field(line, "height"),
            Field(line, "xoffset"), Field(line, "yoffset"), Field(line, "xadvance")};
    font.glyphs[Field(line, "id")] = g;
  }
  int channels = 0;
  uint8_t* pixels = stbi_load((data + "/gfx/fonts/" + name + "_0.png").c_str(), &font.pageW, &font.pageH, &channels, 4);
  if (pixels == nullptr) return false;
  font.page.assign(pixels, pixels + static_cast<size_t>(font.pageW * font.pageH * 4));
  stbi_image_free(pixels);
  return true;
}

struct Rgb {
  uint8_t r, g, b;
};

class Sheet {
 public:
  Sheet(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 4)) {
    for (int i = 0; i < w * h; ++i) {
      px_[i * 4] = fill.r, px_[i * 4 + 1] = fill.g, px_[i * 4 + 2] = fill.b, px_[i * 4 + 3] = 255;
    }
  }
  // The glyphs' alpha blends the colour over the sheet.
  void Text(const Font& font, int x, int y, const std::string& text, Rgb colour) {
    for (unsigned char c : text) {
      auto found = font.glyphs.find(c);
      if (found == font.glyphs.end()) continue;
      const Glyph& g = found->second;
      for (int gy = 0; gy < g.h; ++gy) {
        for (int gx = 0; gx < g.w; ++gx) {
          const int sx = x + g.xoff + gx, sy = y + g.yoff + gy;
          if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
          const float a = font.page[static_cast<size_t>(((g.y + gy) * font.pageW + g.x + gx) * 4 + 3)] / 255.0f;
          uint8_t* p = &px_[static_cast<size_t>((sy * w_ + sx) * 4)];
          p[0] = static_cast<uint8_t>(colour.r * a + p[0] * (1 - a));
          p[1] = static_cast<uint8_t>(colour.g * a + p[1] * (1 - a));
          p[2] = static_cast<uint8_t>(colour.b * a + p[2] * (1 - a));
        }
      }
      x += g.advance;
    }
  }
  bool Save(const std::string& path) const { return stbi_write_png(path.c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0; }

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

struct Row {
  const char* keys;  // "" for a heading
  const char* text;
};

const Row kRows[] = {
    {"", "WORKSHOP"},
    {"Space", "play, or back to editing"},
    {"Ctrl+Z / Ctrl+Shift+Z", "undo / redo"},
    {"X", "symmetry mode"},
    {"H", "pattern book"},
    {"Ctrl+S", "save and load creatures"},
    {"[  ]", "simulation speed"},
    {"Enter", "one step while paused"},
    {"Escape", "close the topmost panel, leave brain mode, stop"},
    {"", "BRAIN EDITOR"},
    {"`", "tall traces"},
    {"Z", "stimulator"},
    {"Ctrl", "move tool"},
    {"Tab", "next option"},
    {"Delete / right click", "delete"},
    {"", "STEERING A CREATURE"},
    {"Left / Right / Up / Down", "fire the arrow key neurons of that arrow"},
    {"Space", "fire space key neurons (workshop: also play/stop)"},
    {"", "MANUALS"},
    {"Left / Right", "turn pages"},
    {"Enter", "minimise"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cheatsheet <data folder>\n");
    return 2;
  }
  const std::string data = argv[1];
  Font small, bold;
  if (!LoadFont(data, "rawengulk_small", small) || !LoadFont(data, "rawengulk_bold", bold)) {
    std::fprintf(stderr, "cheatsheet: could not read the fonts\n");
    return 1;
  }
  const int pitch = std::max(small.lineHeight, bold.lineHeight) + 7;
  const int rows = static_cast<int>(sizeof kRows / sizeof kRows[0]);
  Sheet sheet(580, 24 + rows * pitch, Rgb{10, 13, 19});
  const Rgb accent{232, 171, 49}, light{202, 202, 202};
  int y = 14;
  for (const Row& row : kRows) {
    if (row.keys[0] == '\0') {
      sheet.Text(bold, 24, y, row.text, light);
    } else {
      sheet.Text(small, 40, y, row.keys, accent);
      sheet.Text(small, 230, y, row.text, light);
    }
    y += pitch;
  }
  const std::string path = data + "/gfx/unsheeted/menupanels/cheatsheet.png";
  if (!sheet.Save(path)) {
    std::fprintf(stderr, "cheatsheet: could not write %s\n", path.c_str());
    return 1;
  }
  std::printf("wrote %s\n", path.c_str());
  return 0;
}
