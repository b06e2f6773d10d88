#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files of the game. Paths follow the game's rules: a path with a scheme
// ("kestrel://data/...", "kestrel://internal/...") or beginning with "./" or
// "/" is used as it is; any other path names a file under the data folder.
namespace Files {

// The read-only game data folder and the player's user-data folder, as
// absolute paths ending in "/". Set once at start-up (tests set their own).
void SetDataRoot(const std::string& dir);
void SetUserRoot(const std::string& dir);
const std::string& DataRoot();
const std::string& UserRoot();

// The real file-system path for a game path.
std::string Resolve(const std::string& path);

// A whole text file, the byte-order mark removed; nothing when unreadable.
std::optional<std::string> LoadText(const std::string& path);

// A whole file as bytes; nothing when unreadable.
std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path);

// Writes to a temporary file in the same folder, then renames it over the
// target. False (and the old file untouched) when any step fails.
bool SaveAtomic(const std::string& path, std::string_view bytes);

// A name that may become part of a path: letters, digits, "_", "-", at most
// one "." and only before an extension, no leading ".", no separators.
bool IsSafeName(std::string_view name);

}  // namespace Files
