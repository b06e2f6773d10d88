// cheatsheet <data folder>: the workshop's keys, written with the game's
// bitmap fonts onto the cheatsheet picture.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BakedFont.h"

namespace {

using bakedfont::Font;
using bakedfont::LoadFont;

struct Rgb {
  uint8_t r, g, b;
};

// An opaque RGBA picture held in memory, rows from the top, four bytes a pixel. Text draws into
// it, and Save writes whatever has been drawn by then.
class Sheet {
 public:
  Sheet(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 4)) {
    for (int i = 0; i < w * h; ++i) {
      px_[i * 4] = fill.r, px_[i * 4 + 1] = fill.g, px_[i * 4 + 2] = fill.b, px_[i * 4 + 3] = 255;
    }
  }
  // The glyphs' alpha blends the colour over the sheet.
  void Text(const Font& font, int x, int y, const std::string& text, Rgb colour) {
    bakedfont::DrawText(font, x, y, text, [&](int sx, int sy, float a) {
      // Glyph pixels outside the sheet are dropped here, since DrawText knows nothing of the
      // target's size; without this test they would land in a neighbouring row or outside px_.
      if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) return;
      uint8_t* p = &px_[static_cast<size_t>((sy * w_ + sx) * 4)];
      // The glyph's alpha weighs the colour against what is already there, and the cast drops the
      // fraction: 232 at a = 0.5 over 10 gives 116 + 5 = 121. The fourth byte is left alone, so
      // the sheet stays opaque.
      p[0] = static_cast<uint8_t>(colour.r * a + p[0] * (1 - a));
      p[1] = static_cast<uint8_t>(colour.g * a + p[1] * (1 - a));
      p[2] = static_cast<uint8_t>(colour.b * a + p[2] * (1 - a));
    });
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
    {"` (backtick)", "tall traces"},  // the bare glyph is a speck at this size
    {"Z", "stimulator"},
    {"Ctrl", "move tool"},
    {"Tab", "next option"},
    {"Delete / right click", "delete"},
    {"", "STEERING A CREATURE"},
    {"Left / Right / Up / Down", "fire the arrow key neurons of that arrow"},
    {"E", "fire the trigger key neurons"},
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
  // The first row starts at 14 and each takes one pitch, so 24 leaves 10 pixels below the last:
  // with a pitch of 20, the 21 rows end at 434 on a sheet 444 high. A row added to kRows makes the
  // sheet taller by itself.
  Sheet sheet(580, 24 + rows * pitch, Rgb{10, 13, 19});
  const Rgb accent{232, 171, 49}, light{202, 202, 202};
  int y = 14;
  for (const Row& row : kRows) {
    if (row.keys[0] == '\0') {
      sheet.Text(bold, 24, y, row.text, light);
    } else {
      // The keys have 190 pixels before the text column at 230; nothing measures or wraps them, so
      // a longer entry would run into its description.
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
