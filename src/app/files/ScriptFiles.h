#pragma once
#include <functional>
#include <string>
#include <vector>

// The members of a data folder, as its "scripts.txt" lists them: each line
// that ends with suffix and does not begin with "#", in order, lines taken
// whole (no trimming). A missing or empty list prints an ERROR line and
// gives an empty list.
std::vector<std::string> ListScriptFiles(const std::string& folder, const std::string& suffix);

// How ListScriptFiles reads a "scripts.txt" (a data path in, its text out,
// "" when missing). The asset loader plugs in its cached text loader; until
// then the file is read directly. An empty function restores that.
void SetScriptListLoader(std::function<std::string(const std::string&)> loader);
