/*
 * Changes case, pads, splits, joins and formats text held as UTF-8 bytes. Decode is the base for
 * work on characters: case changes reach it through MapChars, while padding and offsets step by
 * the length it returns. Splitting, replacing and ASCII lower-casing work on the bytes directly.
 */
#include "app/TextUtils.h"

#include <cstdint>
#include <cstdlib>

#include "platform/data/Numbers.h"
#include "platform/data/Utf8.h"

namespace {
// One character of a UTF-8 text: its code point and byte length, or a single
// byte that is not valid UTF-8 (valid == false).
struct Char {
  uint32_t cp;
  size_t len;
  bool valid;
};

// Needs i inside the text. A failure always has length 1, so callers move on by one byte and try
// again from the next.
Char Decode(const std::string& s, size_t i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) return {c, 1, true};
  // The lead byte sets the length. C0 and C1 could only start overlong forms, and F5 upwards would
  // pass 10FFFF, so they get 0 like a stray continuation byte.
  size_t len = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (len == 0 || i + len > s.size()) return {c, 1, false};
  // The mask drops the length bits of the lead byte. For C3 A9 it leaves 3, and the loop then
  // makes 3 * 64 + 0x29 = 0xE9.
  uint32_t cp = c & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {c, 1, false};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses values that a shorter form could hold, values beyond Unicode's end, and surrogates.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {c, 1, false};
  return {cp, len, true};
}

bool In(uint32_t cp, uint32_t lo, uint32_t hi) { return cp >= lo && cp <= hi; }

// Latin Extended-A pairs capital/small as (even, odd) or (odd, even) by block.
bool PairStartsEven(uint32_t cp) { return In(cp, 0x100, 0x137) || In(cp, 0x14A, 0x177); }
bool PairStartsOdd(uint32_t cp) { return In(cp, 0x139, 0x148) || In(cp, 0x179, 0x17E); }

uint32_t ToLower(uint32_t cp) {
  // 0xD7 is the multiplication sign, which sits among the capitals but has no small form; ToUpper
  // leaves out the division sign 0xF7 likewise.
  if (In(cp, 'A', 'Z') || (In(cp, 0xC0, 0xDE) && cp != 0xD7)) return cp + 0x20;
  if (PairStartsEven(cp) && cp % 2 == 0) return cp + 1;
  if (PairStartsOdd(cp) && cp % 2 == 1) return cp + 1;
  // The small form of this capital lies back in Latin-1, outside the pairs.
  if (cp == 0x178) return 0xFF;
  if (In(cp, 0x391, 0x3AB) && cp != 0x3A2) return cp + 0x20;
  if (In(cp, 0x410, 0x42F)) return cp + 0x20;
  if (In(cp, 0x400, 0x40F)) return cp + 0x50;
  return cp;
}

uint32_t ToUpper(uint32_t cp) {
  if (In(cp, 'a', 'z') || (In(cp, 0xE0, 0xFE) && cp != 0xF7)) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if (PairStartsEven(cp) && cp % 2 == 1) return cp - 1;
  if (PairStartsOdd(cp) && cp % 2 == 0 && cp != 0x138) return cp - 1;
  // Subtracting 0x20 would give the unassigned 0x3A2, so it shares its capital with the ordinary
  // sigma.
  if (cp == 0x3C2) return 0x3A3;  // final sigma
  if (In(cp, 0x3B1, 0x3CB)) return cp - 0x20;
  if (In(cp, 0x430, 0x44F)) return cp - 0x20;
  if (In(cp, 0x450, 0x45F)) return cp - 0x50;
  return cp;
}

// Walks the characters of text, appending map(index, character) for valid
// ones and invalid bytes unchanged.
template <typename F>
std::string MapChars(const std::string& text, F map) {
  std::string out;
  out.reserve(text.size());
  size_t index = 0;
  uint32_t previous = 0;
  // index counts characters while i counts bytes, so the two drift apart after the first
  // multi-byte character.
  for (size_t i = 0; i < text.size(); ++index) {
    Char c = Decode(text, i);
    if (c.valid) {
      AppendUtf8(out, map(index, previous, c.cp));
    } else {
      out += text[i];
    }
    previous = c.valid ? c.cp : 0xFFFD;
    i += c.len;
  }
  return out;
}
}  // namespace

std::string LowerCase(const std::string& text) {
  return MapChars(text, [](size_t, uint32_t, uint32_t cp) { return ToLower(cp); });
}

std::string Capitalize(const std::string& text, bool everyWord) {
  if (!everyWord) return MapChars(text, [](size_t i, uint32_t, uint32_t cp) { return i == 0 ? ToUpper(cp) : cp; });
  // Only a space starts a new word: "the RED-hot" gives "The Red-hot".
  return MapChars(text, [](size_t i, uint32_t previous, uint32_t cp) {
    return (i == 0 || previous == ' ') ? ToUpper(cp) : ToLower(cp);
  });
}

std::string JoinStrings(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

std::string PadToWidth(const std::string& text, const std::string& pad, int width) {
  if (width <= 0) return {};
  std::string full = text;
  // width copies are enough even for an empty text, provided pad is not empty; with an empty pad a
  // short text stays short.
  for (int i = 0; i < width; ++i) full += pad;
  size_t i = 0;
  // Stepping by decoded length keeps the cut from falling inside a multi-byte character.
  for (int count = 0; count < width && i < full.size(); ++count) i += Decode(full, i).len;
  return full.substr(0, i);
}

std::string FormatPercent(float x) {
  int p = ToIntChecked(SnapToDecimals(0, x * 100.0f));
  return std::to_string(p).substr(0, 3) + "%";
}

std::string IntToLetters(int n) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  // Widened first because the magnitude of the smallest int does not fit in an int.
  std::string digits = std::to_string(std::llabs(static_cast<long long>(n)));
  std::string out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    int v = digits[i] - '0';
    if (i + 1 < digits.size()) v = v * 10 + (digits[i + 1] - '0');
    // For 12345 the pairs are 12, 34 and 5; 34 % 26 is 8, so the indices are 12, 8 and 5.
    out += kLetters[v % 26];
  }
  return out;
}

std::vector<size_t> CharacterOffsets(const std::string& text) {
  std::vector<size_t> offsets;
  offsets.reserve(text.size() + 1);
  // A one-byte character followed by a two-byte one gives 0 and 1 here, then the size 3 below; an
  // empty text gives just 0.
  for (size_t i = 0; i < text.size(); i += Decode(text, i).len) offsets.push_back(i);
  offsets.push_back(text.size());
  return offsets;
}

std::string AsciiLowerCase(std::string text) {
  for (char& c : text) {
    // Bytes of multi-byte characters lie outside A to Z, so UTF-8 text comes through intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    // After a trailing separator start equals the size, which substr accepts, so "a," ends with an
    // empty piece.
    start = at + 1;
  }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so replacing "a" with "aa" comes to an end.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
