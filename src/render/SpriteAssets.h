#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Image;
class SVG;

// Where sprites get their images and drawings. The asset cache plugs its
// loaders in here (SetImageLoader / SetSvgLoader); until then, and after
// setting an empty function, a small built-in cache loads them directly
// (Image::Load with the handle at the centre, filtered and mipmapped;
// Files::LoadText and SVG::Load). Whatever a loader returns stays owned by
// the loader and must live as long as the sprites that use it.
namespace SpriteAssets {

// A loader gives the image or drawing of a game path, or nullptr.
using ImageLoader = std::function<const Image*(const std::string& path)>;
using SvgLoader = std::function<const SVG*(const std::string& path, float handleX, float handleY)>;

void SetImageLoader(ImageLoader loader);
void SetSvgLoader(SvgLoader loader);

// Through the installed loader, or the built-in one.
const Image* LoadImage(const std::string& path);
const SVG* LoadSvg(const std::string& path, float handleX = 0.5f, float handleY = 0.5f);

// Empties the built-in cache (tests, a change of graphics backend).
void ClearBuiltInCache();

// A name read from a document that should name a file under data/: plain
// relative segments joined by "/", each a safe name (letters, digits, "_",
// "-", one inner "."). The name itself when it is one; otherwise an ERROR
// line is printed and nothing is given back. An empty name gives nothing, silently.
std::optional<std::string> SafeDataName(std::string_view name);

}  // namespace SpriteAssets
