#pragma once
#include <optional>
#include <string>
#include <string_view>

// Sprites take their images and drawings from the shared asset caches
// (app/files/Assets.h); what is left here is the check on names that documents
// hand them.
namespace SpriteAssets {

// A name read from a document that should name a file under data/: plain
// relative segments joined by "/", each a safe name (letters, digits, "_",
// "-", one inner "."). The name itself when it is one; otherwise an ERROR
// line is printed and nothing is given back. An empty name gives nothing, silently.
std::optional<std::string> SafeDataName(std::string_view name);

}  // namespace SpriteAssets
