#pragma once
#include <cstdint>
#include <string>

// The texts of cell, channel and light scripts are prepared before they are
// compiled, hashed and saved in creature documents: double quotes become
// single quotes, carriage returns and tabs vanish, "&" becomes "and", and
// every line is cut at its first "//" and joined to the next.

// The number that keys a script text: 5381, then h = h * 33 ^ unit over the
// UTF-16 code units from last to first (wrapping at 32 bits), then the
// absolute value of the truncated remainder by 9999991.
int32_t ScriptHash(const std::string& utf8Text);
int32_t ScriptHash(const std::u16string& text);

// The text split at every separator, each line cut before the first marker
// with the suffix appended, and the lines joined with nothing between them.
std::string StripComments(const std::string& text, const std::string& marker, const std::string& separator,
                          const std::string& suffix);

// '"' to "'", CR and TAB removed, "&" to "and", in that order.
std::string NormalizeScriptText(const std::string& text);

// NormalizeScriptText, then StripComments(text, "//", "\n", "").
std::string PrepareScriptText(const std::string& text);

// The script name without its extension, in lower case.
std::string ChannelScriptBaseName(const std::string& name);

// A name from script text that becomes part of a path (a channel script, a
// graphic, an icon): letters, digits, "_", "-" and one "." before an
// extension. A refused name is reported with an ERROR line naming `what`.
bool CheckScriptPathName(const std::string& name, const std::string& what);
