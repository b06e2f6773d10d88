#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The plain console print: the text and a line feed on standard output, no
// prefix, not mirrored into the run log. Control characters are escaped as
// in PrintableLine.
void ConsolePrint(const std::string& text);

// Writes prefix + line and a line feed to standard output, flushed; every
// console line of the game goes through it. A runaway that prints without
// end stops at the console's cap (PlatformState) with one line that says
// so; after it only a line pastCap (the fatal path's message) is written.
// The line is written as given: make it printable first.
void ConsoleWriteLine(std::string_view prefix, std::string_view line, bool pastCap = false);

// The text as one printable line: control characters (C0, DEL and the C1
// range, but tab) become escapes ("\n", "\r", "\x1B", "\u009B"), so that text
// from outside can neither start a line of its own nor drive a terminal.
// Everything else, UTF-8 included, is kept byte for byte.
std::string PrintableLine(std::string_view text);

// A cap on the lines one stretch of work prints (a creature document's
// load), whatever prints them: the game print and ConsolePrint alike. While
// one lives, the lines past the first `shown` are not printed; the first one
// held back is replaced by a line that says so ("ERROR: <what> printed more
// than N lines; the rest are not shown"), once. One made while another lives
// leaves the counting to the outer one.
class ConsoleLineCap {
 public:
  ConsoleLineCap(int64_t shown, std::string what);
  ~ConsoleLineCap();
  ConsoleLineCap(const ConsoleLineCap&) = delete;
  ConsoleLineCap& operator=(const ConsoleLineCap&) = delete;
  // Lines held back so far.
  int64_t Hidden() const { return hidden_; }

 private:
  friend class ConsoleLineGate;
  bool outer_ = false;
  int64_t shown_;
  int64_t left_;
  int64_t hidden_ = 0;
  std::string what_;
};

// What a line about to be printed may do under the cap in force.
class ConsoleLineGate {
 public:
  // True when the line is printed; false when it is held back. When the
  // cap has just been reached, `notice` becomes the line to print instead.
  static bool Admit(std::string* notice);
};
