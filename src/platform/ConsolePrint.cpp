/*
 * Prints lines to standard output under two independent limits. ConsolePrint first asks the gate,
 * which spends the line allowance of the outermost ConsoleLineCap, then escapes the text and
 * passes it to ConsoleWriteLine, which counts bytes against the console's cap in PlatformState. A
 * line the gate holds back costs no bytes.
 */
#include "platform/ConsolePrint.h"

#include <cstdio>

#include "platform/PlatformState.h"

namespace {
// A tab neither starts a line nor drives a terminal: scripts print tables.
bool IsC0(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }
// U+0080 to U+009F, written as C2 80 to C2 9F.
bool IsC1At(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}
}  // namespace

std::string PrintableLine(std::string_view text) {
  bool plain = true;
  for (size_t i = 0; i < text.size() && plain; ++i)
    plain = !IsC0(static_cast<unsigned char>(text[i])) && !IsC1At(text, i);
  if (plain) return std::string(text);
  std::string line;
  line.reserve(text.size() + 16);
  char escape[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsC1At(text, i)) {
      std::snprintf(escape, sizeof escape, "\\u00%02X", static_cast<unsigned char>(text[++i]));
      line += escape;
    } else if (!IsC0(c)) {
      line += static_cast<char>(c);
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      line += escape;
    }
  }
  return line;
}

void ConsoleWriteLine(std::string_view prefix, std::string_view line, bool pastCap) {
  PlatformState::Console& console = PlatformState::Current().console;
  if (console.full && !pastCap) return;
  const auto bytes = static_cast<int64_t>(prefix.size() + line.size() + 1);
  std::string said;
  // The line feed counts too: with a cap of 100 and 95 written, a 5-byte line makes 101 and is
  // replaced by the notice. The notice itself is not counted.
  if (!pastCap && console.written + bytes > console.capBytes) {
    console.full = true;
    said = "ERROR: the console reached its cap of " + std::to_string(console.capBytes) +
           " bytes; later lines are not printed to it";
    prefix = {};
    // line now views said, which is why said is declared outside this block: it must live until
    // the writes below.
    line = said;
  } else {
    console.written += bytes;
  }
  std::fwrite(prefix.data(), 1, prefix.size(), stdout);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

namespace {
// The outermost cap in force (the game prints from one thread).
ConsoleLineCap* lineCap = nullptr;
}  // namespace

ConsoleLineCap::ConsoleLineCap(int64_t shown, std::string what) : shown_(shown), left_(shown), what_(std::move(what)) {
  if (lineCap != nullptr) return;
  outer_ = true;
  lineCap = this;
}

ConsoleLineCap::~ConsoleLineCap() {
  if (outer_) lineCap = nullptr;
}

bool ConsoleLineGate::Admit(std::string* notice) {
  ConsoleLineCap* cap = lineCap;
  if (cap == nullptr) return true;
  if (cap->left_ > 0) {
    --cap->left_;
    return true;
  }
  // The count rises for each held line, but only the first sees 0 and fills the notice; for later
  // ones it stays empty and ConsolePrint prints nothing.
  if (cap->hidden_++ == 0 && notice != nullptr)
    *notice =
        "ERROR: " + cap->what_ + " printed more than " + std::to_string(cap->shown_) + " lines; the rest are not shown";
  return false;
}

void ConsolePrint(const std::string& text) {
  std::string notice;
  if (!ConsoleLineGate::Admit(&notice)) {
    if (!notice.empty()) ConsoleWriteLine({}, notice);
    return;
  }
  ConsoleWriteLine({}, PrintableLine(text));
}
