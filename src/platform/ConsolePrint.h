#pragma once
#include <string>

// The plain console print: the text and a line feed on standard output, no
// prefix, not mirrored into the run log.
void ConsolePrint(const std::string& text);
