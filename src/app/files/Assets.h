#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class Image;
class SVG;

// The asset loaders: every image, SVG drawing and text the game reads from
// its data goes through one of them. Each keeps what it loaded in a cache
// keyed by the exact path text (a path with and without "./" are two
// entries), prints one line per real load, and remembers failures as well
// as successes. While caching is off (AssetCachingOn) every request
// reads the file again and replaces the cache entry.
//
// Paths follow Files: a path with a scheme, or beginning with "./" or "/",
// is used as it is; any other names a file in the data folder.
//
// Each cache keeps at most kMostCachedAssets loaded entries (and a size in
// bytes): past that the least recently asked for is let go, failures alike,
// with one line the first time. Pieces stored ready (StoreImageAsset,
// StoreTextAsset) stay.
//
// The caches live for the whole run and are never destroyed, so cached
// textures are not released after the graphics backend has gone.

inline constexpr size_t kMostCachedAssets = 4096;

using ImageRef = std::shared_ptr<Image>;
using SvgRef = std::shared_ptr<SVG>;

// Points the script-folder lists at the cached text loader (the caches keep
// their contents).
void ResetAssetCaches();

// An image through the image cache, centred handle, filtered and
// mipmapped. Prints "loading gfx : '<path>'" when it loads, and
// "  >>> FAILURE!" when that gives none (a failure is cached as none).
ImageRef LoadImageAsset(const std::string& path);

// A drawing through the SVG cache: its text comes from LoadTextAsset, then
// "processing svg : '<path>'" is printed and the text read with the handle
// as fractions of the drawing's size. Never none: an empty or broken text
// gives an empty drawing. The key is the path alone, so a later request
// with another handle gets the drawing as first read.
SvgRef LoadSvgAsset(const std::string& path, float handleX, float handleY);

// A whole text file through the text cache (UTF-8, byte-order marks
// honoured). Prints "loading txt : '<path>'" when it loads and
// "  >>> Empty string!" when the text is empty; a missing file gives the
// empty text, cached like any other.
std::string LoadTextAsset(const std::string& path);

// Removes text cache entries: all of them for the empty path; else the
// entry for exactly the path when there is one; else every entry whose key
// begins with the path ("levels/" drops the whole folder).
void UncacheAsset(const std::string& path);

// Whether the loaders (the sound loader's too) use their caches: on at
// first; the developer key F3 toggles it.
bool AssetCachingOn();
void SetAssetCaching(bool on);

// Empty the image cache and the SVG cache.
void ClearImageCache();
void ClearSvgCache();

// What the image and text caches hold for the path (a packed piece, or
// what was loaded before), without loading anything; none when they hold
// nothing. Readers of other kinds (fonts, GIFs) find packed files so.
ImageRef CachedImageAsset(const std::string& path);
std::optional<std::string> CachedTextAsset(const std::string& path);

// Puts a ready piece into a cache (the packed assets do this).
void StoreImageAsset(const std::string& key, ImageRef image);
void StoreTextAsset(const std::string& key, const std::string& text);

// Writes folder + name + extension as UTF-8 (no byte-order mark), creating
// the folder with its parents. The written file is replaced atomically, so
// a failed write leaves the old file as it was. name + extension must be a
// safe file name (refused with an ERROR line). Prints
// "ERROR: failed to create file '<path>'" on failure and returns false;
// on success drops the path from the text cache, prints
// "   Successfully saved '<path>'!" and returns true.
bool SaveTextFile(const std::string& folder, const std::string& name, const std::string& extension,
                  const std::string& text);

// The part after the last "/"; the whole path when there is none.
std::string StripFolder(const std::string& path);
// The part before the last "."; the whole path when there is no "." or a
// "/" follows the last ".".
std::string StripExtension(const std::string& path);
// The file name without folder and extension.
std::string FileBaseName(const std::string& path);
