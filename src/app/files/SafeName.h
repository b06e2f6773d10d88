#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one way a name from outside (a creature, level or recording name)
// becomes a path under a user-data folder: Files::JoinSafe, with a refused
// name reported through the game print as
// "ERROR: refused unsafe file name '<name>' under '<root>'" (bytes outside
// printable ASCII shown as "?", cut after 80 bytes).
std::optional<std::string> SafeJoinOrLog(const std::string& root, std::string_view name);
