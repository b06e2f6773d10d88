#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one way a name from outside (a creature, level or recording name)
// becomes a path under a user-data folder: Files::JoinSafe, with a refused
// name reported through the game print as
// "ERROR: refused unsafe file name '<name>' under '<root>'", or, for a safe
// name whose path leads out of the root through a link,
// "ERROR: refused '<path>': it leads outside '<root>'" (bytes outside
// printable ASCII shown as "?", a name cut after 80 bytes).
std::optional<std::string> SafeJoinOrLog(const std::string& root, std::string_view name);

// Files::StaysUnder, with the second refusal line above when it does not.
// For paths whose names were checked by the caller's own rules.
bool StaysUnderOrLog(const std::string& root, const std::string& path);
