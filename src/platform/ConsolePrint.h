#pragma once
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
