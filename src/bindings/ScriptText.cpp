/*
 * Turns script text into the form that gets compiled and computes the number that keys it.
 * Preparation replaces characters first and cuts comments second. Names that scripts supply are
 * reduced or checked here before they become part of a path.
 */
#include "bindings/ScriptText.h"

#include <string_view>
#include <type_traits>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/files/Files.h"
#include "script/memory/VMString.h"

namespace {

// The text's code units, last first.
template <typename Text>
int32_t HashFromEnd(const Text& text) {
  uint32_t h = 5381;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    // For the text "a" (97), 5381 * 33 is 177573, and xor with 97 gives 177604, which is below the
    // modulus and so is the final hash.
    h = (h * 33u) ^ static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename Text::value_type>>(*it));
  }
  const auto signedHash = static_cast<int32_t>(h);
  const int32_t r = signedHash % 9999991;  // truncating: takes the sign of h
  // The remainder lies within 9999990 of zero, so the negation cannot overflow.
  return r < 0 ? -r : r;
}

}  // namespace

int32_t ScriptHash(const std::u16string& text) { return HashFromEnd(text); }

int32_t ScriptHash(const std::string& utf8Text) {
  // ASCII is its own UTF-16: a creature text is hashed without a copy.
  for (char c : utf8Text) {
    if (static_cast<unsigned char>(c) >= 0x80) return ScriptHash(Utf8ToUtf16(utf8Text));
  }
  return HashFromEnd(utf8Text);
}

std::string StripComments(const std::string& text, const std::string& marker, const std::string& separator,
                          const std::string& suffix) {
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  // With marker "//", separator "\n" and no suffix, "a//b\nc" becomes "ac". A text that ends in a
  // separator still yields a last, empty line, which gets the suffix too. An empty separator makes
  // the whole text one line.
  while (true) {
    size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
    // The line in place: no copy of each line.
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    size_t cut = marker.empty() ? std::string::npos : line.find(marker);
    if (cut != std::string::npos) line = line.substr(0, cut);
    result += line;
    result += suffix;
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return result;
}

std::string NormalizeScriptText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': result += '\''; break;
      case '\r':
      case '\t': break;
      case '&': result += "and"; break;
      default: result += c;
    }
  }
  return result;
}

std::string PrepareScriptText(const std::string& text) {
  return StripComments(NormalizeScriptText(text), "//", "\n", "");
}

std::string ChannelScriptBaseName(const std::string& name) { return LowerCase(StripExtension(name)); }

bool CheckScriptPathName(const std::string& name, const std::string& what) {
  if (Files::IsSafeName(name)) return true;
  std::string shown;
  // At most 80 bytes are shown, with "?" for each one outside printable ASCII, so a script's name
  // cannot break up or flood the log.
  for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
  Log("ERROR: refused " + what + " name '" + shown + "' from a script");
  return false;
}
