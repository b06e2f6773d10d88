#include "bindings/ScriptText.h"

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/files/Files.h"
#include "script/memory/VMString.h"

int32_t ScriptHash(const std::u16string& text) {
  uint32_t h = 5381;
  for (auto it = text.rbegin(); it != text.rend(); ++it) h = (h * 33u) ^ static_cast<uint32_t>(*it);
  const auto signedHash = static_cast<int32_t>(h);
  const int32_t r = signedHash % 9999991;  // truncating: takes the sign of h
  return r < 0 ? -r : r;
}

int32_t ScriptHash(const std::string& utf8Text) { return ScriptHash(Utf8ToUtf16(utf8Text)); }

std::string StripComments(const std::string& text, const std::string& marker, const std::string& separator,
                          const std::string& suffix) {
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  while (true) {
    size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t cut = marker.empty() ? std::string::npos : line.find(marker);
    if (cut != std::string::npos) line.resize(cut);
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
  for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
  Log("ERROR: refused " + what + " name '" + shown + "' from a script");
  return false;
}
