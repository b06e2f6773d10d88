// fontbake: renders the glyphs of a TrueType font into one page image and
// writes a BMFont description beside it.
//
//   fontbake <font.ttf> <pixel height> <out folder> <name> [--pixel] [--xml]
//
// Writes <name>.xml (the BMFont text form, or the XML form with --xml) and
// <name>_0.png (white glyphs, coverage in alpha). --pixel turns coverage
// into hard on/off pixels for a pixel-style face.
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Size and place of one baked glyph in whole pixels: x and y are its corner on the page, while
// xoffset and yoffset place it from the pen and the top of the line. A glyph with nothing to draw
// has w and h 0 but still carries its xadvance.
struct Glyph {
  int id, x, y, w, h, xoffset, yoffset, xadvance;
};

// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// test for that.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives 95 + 95 = 190 code points in ascending order, leaving out 127 to 160. That order carries
// through to the packing, the char list and the kerning pairs.
std::vector<int> Codepoints() {
  std::vector<int> cps;
  for (int c = 32; c <= 126; ++c) cps.push_back(c);
  for (int c = 161; c <= 255; ++c) cps.push_back(c);
  return cps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: fontbake <font.ttf> <pixel height> <out folder> <name> [--pixel] [--xml]\n";
    return 2;
  }
  const std::string ttfPath = argv[1];
  const float pixelHeight = std::stof(argv[2]);
  const std::string outDir = argv[3];
  const std::string name = argv[4];
  bool pixel = false, xml = false;
  // Options count only after the four fixed arguments, in either order, and an unknown one is
  // ignored.
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pixel") == 0) pixel = true;
    if (std::strcmp(argv[i], "--xml") == 0) xml = true;
  }

  // stb_truetype keeps a pointer into these bytes instead of copying them, so ttf must stay alive
  // and unchanged for as long as font is used.
  std::vector<unsigned char> ttf = ReadFile(ttfPath);
  stbtt_fontinfo font;
  if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::cerr << "fontbake: cannot read " << ttfPath << "\n";
    return 1;
  }
  // The scale maps ascent minus descent, not the height of a capital letter, to pixelHeight.
  const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
  // Distance from the top of a line down to the baseline. Descent is normally negative, so
  // subtracting it below adds the part under the baseline to the line height.
  const int base = static_cast<int>(std::lround(ascent * scale));
  const int lineHeight = static_cast<int>(std::lround((ascent - descent + lineGap) * scale));

  // Shelf packing on a page 256 wide, one pixel apart.
  const int pageWidth = 256;
  const std::vector<int> cps = Codepoints();
  std::vector<Glyph> glyphs;
  std::vector<std::vector<unsigned char>> bitmaps;
  // The pen starts at 1 to keep a clear border at the left and top. shelf holds the height of the
  // tallest glyph in the current row, which decides how far down the next row starts.
  int penX = 1, penY = 1, shelf = 0;
  for (int cp : cps) {
    // Index 0 is the font's missing-glyph entry, so unsupported code points are left out of the
    // description instead of being baked as boxes.
    if (stbtt_FindGlyphIndex(&font, cp) == 0) continue;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, cp, &advance, &lsb);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&font, cp, scale, scale, &x0, &y0, &x1, &y1);
    // The bitmap box is relative to the baseline with y pointing down, so y0 is negative above it.
    // With base 12 and y0 -9 the glyph starts 3 pixels below the top of the line.
    Glyph g{cp, 0, 0, x1 - x0, y1 - y0, x0, base + y0, static_cast<int>(std::lround(advance * scale))};
    std::vector<unsigned char> bitmap(static_cast<size_t>(std::max(g.w, 0)) * std::max(g.h, 0));
    if (g.w > 0 && g.h > 0) {
      stbtt_MakeCodepointBitmap(&font, bitmap.data(), g.w, g.h, g.w, scale, scale, cp);
      if (pixel) {
        // Coverage 127 becomes 0 and 128 becomes 255, so no partial alpha remains.
        for (auto& v : bitmap) v = v >= 128 ? 255 : 0;
      }
      // The extra 1 keeps the last column free. At penX 250 a glyph 5 wide ends in column 254 and
      // stays, while one 6 wide opens a new row.
      if (penX + g.w + 1 > pageWidth) {
        penX = 1;
        penY += shelf + 1;
        shelf = 0;
      }
      g.x = penX;
      g.y = penY;
      penX += g.w + 1;
      shelf = std::max(shelf, g.h);
    } else {
      // A blank such as the space takes no room on the page, yet it is still recorded below
      // because text needs its advance.
      g.w = g.h = 0;
    }
    // glyphs and bitmaps grow together, so index k means the same glyph in both when the page is
    // filled.
    glyphs.push_back(g);
    bitmaps.push_back(std::move(bitmap));
  }
  // Doubles from 16 until the last row and a clear line below it fit: penY 20 with shelf 12 needs
  // 33, which gives 64.
  int pageHeight = 16;
  while (pageHeight < penY + shelf + 1) pageHeight *= 2;

  std::vector<unsigned char> page(static_cast<size_t>(pageWidth) * pageHeight * 4, 0);
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const Glyph& g = glyphs[k];
    for (int row = 0; row < g.h; ++row) {
      for (int col = 0; col < g.w; ++col) {
        unsigned char* p = &page[(static_cast<size_t>(g.y + row) * pageWidth + g.x + col) * 4];
        // Colour is white across the whole glyph box, even where coverage is 0, so the shape lives
        // in alpha alone. Pixels outside the boxes stay fully zero.
        p[0] = p[1] = p[2] = 255;
        p[3] = bitmaps[k][static_cast<size_t>(row) * g.w + col];
      }
    }
  }
  const std::string pngPath = outDir + "/" + name + "_0.png";
  if (!stbi_write_png(pngPath.c_str(), pageWidth, pageHeight, 4, page.data(), pageWidth * 4)) {
    std::cerr << "fontbake: cannot write " << pngPath << "\n";
    return 1;
  }

  struct Kern {
    int first, second, amount;
  };
  std::vector<Kern> kerns;
  for (const Glyph& a : glyphs) {
    for (const Glyph& b : glyphs) {
      // Each ordered pair is looked up, since A before V can differ from V before A. Rounding
      // drops small values: at scale 0.01, -30 units gives 0 and is skipped, while -80 gives -1.
      const int amount = static_cast<int>(std::lround(stbtt_GetCodepointKernAdvance(&font, a.id, b.id) * scale));
      if (amount != 0) kerns.push_back({a.id, b.id, amount});
    }
  }

  std::ostringstream out;
  // The face name is the output name from the command line, not the name stored in the font.
  const std::string face = name;
  // A fractional height is cut here only for the description: 12.5 is written as 12, though the
  // glyphs were scaled with 12.5.
  const int size = static_cast<int>(pixelHeight);
  // Both branches write the same values in the same order, so a field changed in one has to be
  // changed in the other. The page is named without a folder because the image lies beside the
  // description.
  if (xml) {
    out << "<?xml version=\"1.0\"?>\n<font>\n";
    out << "  <info face=\"" << face << "\" size=\"" << size << "\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\""
        << " stretchH=\"100\" smooth=\"" << (pixel ? 0 : 1) << "\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\"/>\n";
    out << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << pageWidth
        << "\" scaleH=\"" << pageHeight << "\" pages=\"1\" packed=\"0\"/>\n";
    out << "  <pages>\n    <page id=\"0\" file=\"" << name << "_0.png\"/>\n  </pages>\n";
    out << "  <chars count=\"" << glyphs.size() << "\">\n";
    for (const Glyph& g : glyphs) {
      out << "    <char id=\"" << g.id << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.w << "\" height=\""
          << g.h << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset << "\" xadvance=\"" << g.xadvance
          << "\" page=\"0\" chnl=\"15\"/>\n";
    }
    out << "  </chars>\n  <kernings count=\"" << kerns.size() << "\">\n";
    for (const Kern& k : kerns) {
      out << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount << "\"/>\n";
    }
    out << "  </kernings>\n</font>\n";
  } else {
    out << "info face=\"" << face << "\" size=" << size
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=" << (pixel ? 0 : 1)
        << " aa=1 padding=0,0,0,0 spacing=1,1\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth << " scaleH=" << pageHeight
        << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << name << "_0.png\"\n";
    out << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
      out << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.w << " height=" << g.h
          << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    out << "kernings count=" << kerns.size() << "\n";
    for (const Kern& k : kerns) {
      out << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    }
  }
  const std::string descPath = outDir + "/" + name + ".xml";
  std::ofstream desc(descPath, std::ios::binary | std::ios::trunc);
  desc << out.str();
  // The open is not checked on its own; a failed one leaves the stream in a failed state, which
  // shows here.
  if (!desc) {
    std::cerr << "fontbake: cannot write " << descPath << "\n";
    return 1;
  }
  std::cout << "fontbake: " << name << ": " << glyphs.size() << " glyphs, " << kerns.size() << " kernings, page "
            << pageWidth << "x" << pageHeight << "\n";
  return 0;
}
