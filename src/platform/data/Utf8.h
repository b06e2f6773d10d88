#pragma once
#include <cstdint>
#include <string>

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, uint32_t cp);
