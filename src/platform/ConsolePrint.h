#pragma once
#include <string>
#include <string_view>

// The plain console print: the text and a line feed on standard output, no
// prefix, not mirrored into the run log. Control characters are escaped as
// in PrintableLine.
void ConsolePrint(const std::string& text);

// The text as one printable line: control characters (C0, DEL and the C1
// range, but tab) become escapes ("\n", "\r", "\x1B", "\u009B"), so that text
// from outside can neither start a line of its own nor drive a terminal.
// Everything else, UTF-8 included, is kept byte for byte.
std::string PrintableLine(std::string_view text);
