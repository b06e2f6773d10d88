/*
 * Holds script text as UTF-16 and charges its bytes to a keeper for as long as the string lives.
 * Text arriving as UTF-8 is converted first and then made under the keeper in force, while the way
 * back to UTF-8 builds a fresh copy on each call. Both converters accept malformed input without
 * failing.
 */
#include "script/memory/VMString.h"

#include "script/memory/VMKeep.h"

// Measures text_ because the parameter has been moved from by now.
VMString::VMString(std::u16string text, uint32_t keeper) : keeper_(keeper), text_(std::move(text)) {
  VMKeep::Count(keeper_, Bytes(text_.size()));
}

VMString::~VMString() { VMKeep::Count(keeper_, -Bytes(text_.size())); }

Ref<VMString> VMString::Make(std::u16string text) {
  return Ref<VMString>(new VMString(std::move(text), VMKeep::Current()));
}

// Keeper 0 makes VMKeep::Count return at once, at birth, growth and death alike.
Ref<VMString> VMString::MakeUnowned(std::u16string text) { return Ref<VMString>(new VMString(std::move(text), 0)); }

// The destructor subtracts for the final length, so growth has to be counted here or the keeper's
// total would drift.
void VMString::AppendInPlace(std::u16string_view more) {
  text_.append(more);
  VMKeep::Count(keeper_, static_cast<int64_t>(more.size() * sizeof(char16_t)));
}

Ref<VMString> VMString::FromUtf8(std::string_view text) { return Make(Utf8ToUtf16(text)); }

std::string VMString::Utf8() const { return Utf16ToUtf8(text_); }

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    // Bytes from 0xF8 up passed the 0xE0 test above and came out as 2.
    if (c >= 0xF8) extra = -1;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    bool ok = extra > 0;
    if (ok) {
      for (int k = 1; k <= extra; ++k) {
        if (i + k >= in.size()) {
          ok = false;
          break;
        }
        unsigned char cc = static_cast<unsigned char>(in[i + k]);
        if ((cc & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    // Rejects overlong forms, such as E0 80 80 for 0, and values past 0x10FFFF.
    if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))) ok = false;
    // Only one byte is skipped, so E2 82 41 gives two replacement characters and then 'A'.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += extra + 1;
    // 0x1F600 leaves 0xF600, giving the pair D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // An unpaired surrogate fails this test and is written as three bytes below.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
