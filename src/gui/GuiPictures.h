#pragma once
#include <functional>
#include <string>

class Image;
class SVG;

// Where the picture elements get their images and drawings. The game's asset
// caches plug in here; until they do (and after a reset to nullptr), a
// direct loader with its own small cache serves: images with their handle at
// the centre, drawings with their handle at (0.5, 0.5). Both give nullptr for
// a file that cannot be read; the pictures stay owned by the loader.
using GuiImageLoader = std::function<const Image*(const std::string& path)>;
using GuiSvgLoader = std::function<const SVG*(const std::string& path)>;

void SetGuiImageLoader(GuiImageLoader loader);
void SetGuiSvgLoader(GuiSvgLoader loader);

// The image at that data path, through the installed loader.
const Image* LoadGuiImage(const std::string& path);
// The drawing at that data path, through the installed loader.
const SVG* LoadGuiSvg(const std::string& path);

// Empties the direct loader's cache (tests, backend changes).
void ClearGuiPictureCache();

// The text before the last "." unless a "/" follows it.
std::string GuiStripExtension(const std::string& path);
