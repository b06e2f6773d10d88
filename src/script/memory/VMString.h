#pragma once
#include <string>
#include <string_view>

#include "script/memory/VMRef.h"

// Script text: an immutable UTF-16 string shared by reference.
class VMString final : public VMRefCounted {
 public:
  static Ref<VMString> Make(std::u16string text);
  static Ref<VMString> FromUtf8(std::string_view text);

  const std::u16string& Text() const { return text_; }
  std::string Utf8() const;
  // Appends to the text. Only for a holder that has the only reference, to
  // whom the change cannot be told from a new string.
  void AppendInPlace(std::u16string_view more) { text_.append(more); }

 private:
  explicit VMString(std::u16string text) : text_(std::move(text)) {}
  std::u16string text_;
};

// Conversions between the game's UTF-8 and script text. Invalid UTF-8 bytes
// become U+FFFD; unpaired surrogates are written as three-byte sequences.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
