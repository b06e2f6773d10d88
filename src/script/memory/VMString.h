#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "script/memory/VMRef.h"

// Script text: an immutable UTF-16 string shared by reference.
class VMString final : public VMRefCounted {
 public:
  static Ref<VMString> Make(std::u16string text);
  static Ref<VMString> FromUtf8(std::string_view text);
  // A text that counts to no owner (a name the game keeps for good).
  static Ref<VMString> MakeUnowned(std::u16string text);
  ~VMString() override;

  const std::u16string& Text() const { return text_; }
  std::string Utf8() const;
  // Appends to the text. Only for a holder that has the only reference, to
  // whom the change cannot be told from a new string.
  void AppendInPlace(std::u16string_view more);
  // What a text of `units` code units counts to its owner.
  static int64_t Bytes(size_t units) { return kHeaderBytes + static_cast<int64_t>(units * sizeof(char16_t)); }

 private:
  static constexpr int64_t kHeaderBytes = 48;
  VMString(std::u16string text, uint32_t keeper);
  // The owner it counts to (fills the counted base's padding).
  uint32_t keeper_;
  std::u16string text_;
};

// Conversions between the game's UTF-8 and script text. Invalid UTF-8 bytes
// become U+FFFD; unpaired surrogates are written as three-byte sequences.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
