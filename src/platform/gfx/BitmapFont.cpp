/*
 * Reads a bitmap font description in text or XML form and builds a font that can look up glyphs
 * and kerning and measure UTF-8 text. Parse picks the form, and both parsers feed their elements
 * to one DescriptionBuilder, so the same limits hold for either. LoadWith runs Parse, reads one
 * image per declared page and passes everything to Create, which checks the glyph rectangles and
 * fills the lookup tables. Measuring walks the text with NextCodepoint and uses those tables.
 * Failures travel up as false or null with the reason in the error string.
 */
#include "platform/gfx/BitmapFont.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>

#include "platform/files/Files.h"
#include "platform/gfx/Image.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whole-text integer in [lo, hi].
bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  // Parsing into a wider type lets a value too big for int reach the range check instead of
  // wrapping. Trailing characters fail too, so "12px" is refused, and `out` is untouched on
  // failure.
  long long v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // from_chars doesn't accept a leading plus sign, so it is stepped over here.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Collects the attributes of one description element, whichever form it came in.
struct Attributes {
  // These are views, not copies: they point into the source text or the XML document, which must
  // outlive them.
  std::vector<std::pair<std::string_view, std::string_view>> items;
  // The first of several equal keys wins. A missing key and an empty value both give an empty
  // view, so callers that care about the difference ask Has.
  std::string_view Find(std::string_view key) const {
    for (const auto& [k, v] : items) {
      if (k == key) return v;
    }
    return {};
  }
  bool Has(std::string_view key) const {
    for (const auto& kv : items) {
      if (kv.first == key) return true;
    }
    return false;
  }
};

// Checks elements one at a time and writes them into the caller's description. Element may be
// called in any order, but Finish must come last, since only then are the page count and all
// glyphs known. After a failure the description may be partly filled.
class DescriptionBuilder {
 public:
  explicit DescriptionBuilder(FontDescription& out) : out_(out) {}

  // One element (info, common, page, char, kerning; others are ignored).
  bool Element(std::string_view tag, const Attributes& a, std::string& error) {
    constexpr int kP = BitmapFont::kMaxPixels;
    if (tag == "info") {
      out_.face = std::string(a.Find("face"));
      int size = 0;
      // The size is optional: a missing or unreadable one keeps the default instead of failing the
      // font. Negative sizes are accepted.
      if (a.Has("size") && ParseInt(a.Find("size"), -kP, kP, size)) out_.size = size;
    } else if (tag == "common") {
      if (!Int(a, "lineHeight", 1, kP, out_.lineHeight, error) || !Int(a, "base", -kP, kP, out_.base, error) ||
          !Int(a, "scaleW", 1, kP, out_.scaleW, error) || !Int(a, "scaleH", 1, kP, out_.scaleH, error) ||
          !Int(a, "pages", 1, BitmapFont::kMaxPages, out_.pages, error)) {
        return false;
      }
      haveCommon_ = true;
    } else if (tag == "char") {
      if (out_.glyphs.size() >= static_cast<size_t>(BitmapFont::kMaxGlyphs)) return Fail(error, "too many glyphs");
      BitmapGlyph g;
      int id = 0;
      if (!Int(a, "id", 0, 0x10FFFF, id, error) || !Int(a, "x", 0, kP, g.x, error) || !Int(a, "y", 0, kP, g.y, error) ||
          !Int(a, "width", 0, kP, g.width, error) || !Int(a, "height", 0, kP, g.height, error) ||
          !Int(a, "xoffset", -kP, kP, g.xoffset, error) || !Int(a, "yoffset", -kP, kP, g.yoffset, error) ||
          !Int(a, "xadvance", -kP, kP, g.xadvance, error)) {
        return false;
      }
      g.id = static_cast<uint32_t>(id);
      g.page = 0;
      // Without a page attribute the glyph stays on page 0. Only the fixed limit is checked here,
      // because the common element may come later; Finish compares with the declared count.
      if (a.Has("page") && !Int(a, "page", 0, BitmapFont::kMaxPages - 1, g.page, error)) return false;
      out_.glyphs.push_back(g);
    } else if (tag == "kerning") {
      if (out_.kernings.size() >= static_cast<size_t>(BitmapFont::kMaxKernings)) {
        return Fail(error, "too many kernings");
      }
      int first = 0, second = 0, amount = 0;
      if (!Int(a, "first", 0, 0x10FFFF, first, error) || !Int(a, "second", 0, 0x10FFFF, second, error) ||
          !Int(a, "amount", -kP, kP, amount, error)) {
        return false;
      }
      out_.kernings.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(second), amount});
    }
    return true;
  }

  bool Finish(std::string& error) {
    if (!haveCommon_) return Fail(error, "no common line");
    // Pages count from zero, so with 2 pages a glyph on page 1 passes and one on page 2 fails.
    for (const BitmapGlyph& g : out_.glyphs) {
      if (g.page >= out_.pages) return Fail(error, "glyph " + std::to_string(g.id) + " names a missing page");
    }
    return true;
  }

 private:
  static bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
  }
  static bool Int(const Attributes& a, std::string_view key, int lo, int hi, int& out, std::string& error) {
    if (!a.Has(key)) return Fail(error, "missing " + std::string(key));
    if (!ParseInt(a.Find(key), lo, hi, out)) return Fail(error, "bad value for " + std::string(key));
    return true;
  }
  FontDescription& out_;
  bool haveCommon_ = false;
};

// Handles one element per line: the first word is the tag and the rest are key=value pairs. Blank
// lines are skipped but still counted, so errors name the right line within the text passed in. A
// carriage return before the line feed counts as a blank.
bool ParseTextForm(std::string_view text, FontDescription& out, std::string& error) {
  DescriptionBuilder builder(out);
  Attributes attrs;
  size_t pos = 0;
  int lineNumber = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    // On a last line without a line feed this moves past the end of the text, which ends the loop.
    pos = eol + 1;
    ++lineNumber;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t tagStart = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    if (tag.empty()) continue;
    attrs.items.clear();
    while (i < line.size()) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i >= line.size()) break;
      size_t keyStart = i;
      while (i < line.size() && line[i] != '=' && !IsBlank(line[i])) ++i;
      std::string_view key = line.substr(keyStart, i - keyStart);
      // A key with no equals sign is kept with an empty value; Int then reports it as bad, not
      // missing.
      std::string_view value;
      if (i < line.size() && line[i] == '=') {
        ++i;
        if (i < line.size() && line[i] == '"') {
          // A quoted value may hold blanks, so face="My Font" stays one value. There are no
          // escapes: the next quote closes it.
          size_t close = line.find('"', i + 1);
          if (close == std::string_view::npos) {
            error = "unclosed quote on line " + std::to_string(lineNumber);
            return false;
          }
          value = line.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          size_t valueStart = i;
          while (i < line.size() && !IsBlank(line[i])) ++i;
          value = line.substr(valueStart, i - valueStart);
        }
      }
      attrs.items.emplace_back(key, value);
    }
    if (!builder.Element(tag, attrs, error)) {
      error += " on line " + std::to_string(lineNumber);
      return false;
    }
  }
  return builder.Finish(error);
}

bool ParseXmlForm(std::string_view text, FontDescription& out, std::string& error) {
  pugi::xml_document doc;
  // Default parsing: no external entities or DTD processing in pugixml.
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (!result) {
    error = std::string("XML: ") + result.description();
    return false;
  }
  pugi::xml_node font = doc.child("font");
  if (!font) {
    error = "XML: no font element";
    return false;
  }
  DescriptionBuilder builder(out);
  Attributes attrs;
  auto element = [&](pugi::xml_node node) {
    // The list is reused for each element, so the previous element's attributes must be cleared or
    // Find would return them first.
    attrs.items.clear();
    for (pugi::xml_attribute a : node.attributes()) attrs.items.emplace_back(a.name(), a.value());
    return builder.Element(node.name(), attrs, error);
  };
  for (pugi::xml_node node : font.children()) {
    if (node.type() != pugi::node_element) continue;
    std::string_view name = node.name();
    // These three are only wrappers, so their children are handed to the builder. Other elements
    // directly under font, such as info and common, are handed over themselves.
    if (name == "pages" || name == "chars" || name == "kernings") {
      for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && !element(child)) return false;
      }
    } else if (!element(node)) {
      return false;
    }
  }
  return builder.Finish(error);
}

}  // namespace

bool BitmapFont::Parse(std::string_view text, FontDescription& out, std::string& error) {
  // Starting from a fresh description keeps glyphs from an earlier parse out of this one.
  out = FontDescription();
  size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (text.substr(i, 5) == "<?xml") return ParseXmlForm(text.substr(i), out, error);
  return ParseTextForm(text.substr(i), out, error);
}

std::unique_ptr<BitmapFont> BitmapFont::Load(const std::string& basePath, std::string& error) {
  return LoadWith(
      basePath, [](const std::string& path) { return Files::LoadText(path); }, &LoadPageFile, error);
}

std::unique_ptr<Image> BitmapFont::LoadPageFile(const std::string& path) {
  return Image::Load(path, 0, 0, kTextureFilter | kTextureClamp);
}

std::unique_ptr<BitmapFont> BitmapFont::LoadWith(const std::string& basePath, const TextReader& readText,
                                                 const PageReader& readPage, std::string& error) {
  auto text = readText(basePath + ".xml");
  if (!text) {
    error = "cannot read '" + basePath + ".xml'";
    return nullptr;
  }
  FontDescription description;
  if (!Parse(*text, description, error)) {
    error = "'" + basePath + ".xml': " + error;
    return nullptr;
  }
  std::vector<std::unique_ptr<Image>> pages;
  // Parse has already held the page count to between 1 and kMaxPages, which bounds the number of
  // files read here.
  for (int p = 0; p < description.pages; ++p) {
    const std::string pagePath = basePath + "_" + std::to_string(p) + ".png";
    auto page = readPage(pagePath);
    if (!page) {
      error = "cannot load page '" + pagePath + "'";
      return nullptr;
    }
    pages.push_back(std::move(page));
  }
  return Create(std::move(description), std::move(pages), error);
}

std::unique_ptr<BitmapFont> BitmapFont::Create(FontDescription description, std::vector<std::unique_ptr<Image>> pages,
                                               std::string& error) {
  if (static_cast<int>(pages.size()) != description.pages) {
    error = "page count does not match";
    return nullptr;
  }
  // The page number is used as an index directly, so it must be in range; Finish ensures that for
  // parsed descriptions. Rectangles are checked against the real image size, not scaleW and
  // scaleH. A glyph with x 250 and width 6 just fits a page 256 wide.
  for (const BitmapGlyph& g : description.glyphs) {
    const Image* page = pages[g.page].get();
    if (page == nullptr || g.x + g.width > page->Width() || g.y + g.height > page->Height()) {
      error = "glyph " + std::to_string(g.id) + " lies outside its page";
      return nullptr;
    }
  }
  std::unique_ptr<BitmapFont> font(new BitmapFont());
  // The array has no initial values of its own, and 0 is a valid glyph index, so -1 marks an empty
  // slot.
  std::fill(std::begin(font->ascii_), std::end(font->ascii_), -1);
  // The tables hold indices, not pointers, so they stay valid when the description is moved into
  // the font below. If an id appears twice, the later glyph wins.
  for (size_t k = 0; k < description.glyphs.size(); ++k) {
    const uint32_t id = description.glyphs[k].id;
    if (id < 128) {
      font->ascii_[id] = static_cast<int>(k);
    } else {
      font->others_[id] = static_cast<int>(k);
    }
  }
  for (const auto& kern : description.kernings) {
    // Both code points share one key, the first in the upper 32 bits: 65 then 86 gives
    // 0x4100000056. The cast must come before the shift, since a 32-bit value can't be shifted by
    // 32. Glyph order matters, and a repeated pair keeps its last amount.
    font->kerning_[(static_cast<uint64_t>(kern.first) << 32) | kern.second] = kern.amount;
  }
  font->description_ = std::move(description);
  font->pages_ = std::move(pages);
  return font;
}

BitmapFont::~BitmapFont() = default;

const BitmapGlyph* BitmapFont::Glyph(uint32_t codepoint) const {
  if (codepoint < 128) {
    int k = ascii_[codepoint];
    return k < 0 ? nullptr : &description_.glyphs[k];
  }
  auto it = others_.find(codepoint);
  return it == others_.end() ? nullptr : &description_.glyphs[it->second];
}

int BitmapFont::Kerning(uint32_t first, uint32_t second) const {
  if (kerning_.empty()) return 0;
  auto it = kerning_.find((static_cast<uint64_t>(first) << 32) | second);
  return it == kerning_.end() ? 0 : it->second;
}

const Image* BitmapFont::Page(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[index].get();
}

// Adds up advances plus the kerning between neighbours: advances of 10 and 9 with a kerning of -2
// give 17. An unknown character is measured as '?', or skipped if the font lacks that too. Kerning
// is still looked up by the original code point, not by '?'.
float BitmapFont::LineWidth(std::string_view text) const {
  float width = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') break;
    const BitmapGlyph* g = Glyph(cp);
    if (g == nullptr) g = Glyph('?');
    if (g == nullptr) continue;
    if (prev != 0) width += static_cast<float>(Kerning(prev, cp));
    prev = cp;
    width += static_cast<float>(g->xadvance);
  }
  return width;
}

float BitmapFont::TextWidth(std::string_view text) const {
  float widest = 0;
  size_t start = 0;
  // Using <= lets empty text and the empty line after a final line feed pass through once, each
  // with width 0.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    widest = std::max(widest, LineWidth(text.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

// Needs `i` below the text's length and moves it on by at least one byte, so a loop over the text
// always ends.
uint32_t BitmapFont::NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  uint32_t cp = 0;
  // The lead byte gives the number of continuation bytes and the top bits. E2 82 AC starts with 2
  // and two more bytes, then grows to 0x82 and 0x20AC.
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up all remaining bytes and gives a single
  // replacement character.
  if (i + extra >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t cc = byte(i + k);
    if ((cc & 0xC0) != 0x80) {
      // Stops on the offending byte so it is decoded afresh: C3 41 gives U+FFFD and then 'A'.
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses values encoded in more bytes than they need, surrogates and anything above the Unicode
  // range. C0 80 decodes to 0, below the two-byte minimum of 0x80, so it becomes U+FFFD.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}
