#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Image;

// One glyph of a bitmap font: its rectangle on a page and how it is placed.
struct BitmapGlyph {
  uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

// The description of a BMFont font, as read from its text or XML form.
struct FontDescription {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0, scaleH = 0;
  int pages = 0;
  std::vector<BitmapGlyph> glyphs;
  struct Kerning {
    uint32_t first, second;
    int amount;
  };
  std::vector<Kerning> kernings;
};

// A bitmap font: glyphs on page images, kerning and line metrics. Laying
// out and drawing text is the draw list's (DrawList::DrawText).
class BitmapFont {
 public:
  // Limits a description must keep to.
  static constexpr int kMaxPages = 16;
  static constexpr int kMaxGlyphs = 65536;
  static constexpr int kMaxKernings = 1 << 20;
  static constexpr int kMaxPixels = 8192;

  // Reads a description: the XML form when the text begins with "<?xml"
  // (leading blanks and a byte-order mark allowed), else the text form.
  // False with the reason in `error` when it is malformed or out of limits.
  static bool Parse(std::string_view text, FontDescription& out, std::string& error);

  // Loads basePath + ".xml" and the pages basePath + "_" + n + ".png"
  // through the game's file paths. nullptr with the reason on failure.
  static std::unique_ptr<BitmapFont> Load(const std::string& basePath, std::string& error);
  // The same with the description and the pages read by the caller (none
  // when missing): the game reads them through its asset caches.
  using TextReader = std::function<std::optional<std::string>(const std::string& path)>;
  using PageReader = std::function<std::unique_ptr<Image>(const std::string& path)>;
  static std::unique_ptr<BitmapFont> LoadWith(const std::string& basePath, const TextReader& readText,
                                              const PageReader& readPage, std::string& error);
  // A page read from its file as Load reads it: top-left handle, clamped.
  static std::unique_ptr<Image> LoadPageFile(const std::string& path);

  // A font from a description and its page images (one per page; a glyph
  // outside its page makes it fail: nullptr with the reason).
  static std::unique_ptr<BitmapFont> Create(FontDescription description, std::vector<std::unique_ptr<Image>> pages,
                                            std::string& error);

  ~BitmapFont();

  // The glyph of a code point, or nullptr.
  const BitmapGlyph* Glyph(uint32_t codepoint) const;
  // The kerning between two code points (0 when none).
  int Kerning(uint32_t first, uint32_t second) const;
  const Image* Page(int index) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const FontDescription& Description() const { return description_; }
  float LineHeight() const { return static_cast<float>(description_.lineHeight); }
  float Base() const { return static_cast<float>(description_.base); }
  // Width in pixels of the text's widest line, kerning included.
  float TextWidth(std::string_view utf8) const;
  // Width of one line (stops at the first line feed).
  float LineWidth(std::string_view utf8) const;

  // Next code point of UTF-8 text at `i` (advanced); U+FFFD for bad bytes.
  static uint32_t NextCodepoint(std::string_view text, size_t& i);

 private:
  BitmapFont() = default;
  FontDescription description_;
  std::vector<std::unique_ptr<Image>> pages_;
  int ascii_[128];  // glyph index per ASCII code, -1 for none
  std::unordered_map<uint32_t, int> others_;
  std::unordered_map<uint64_t, int> kerning_;
};
