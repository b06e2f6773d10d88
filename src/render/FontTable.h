#pragma once
#include <string>

class BitmapFont;

// The game's bitmap fonts by name, loaded from the font folder on first
// request. A font that fails to load is reported once and remembered: later
// requests neither touch the files again nor print again.
namespace FontTable {

// The folder the fonts are read from ("gfx/fonts/" unless set).
void SetFolder(const std::string& folder);
const std::string& Folder();

// The loaded font of that name, or nullptr; never loads.
BitmapFont* Find(const std::string& name);
// True once loading that name has failed.
bool Failed(const std::string& name);
// The font, loading it on the first request ("Loading font file '<path>'");
// nullptr when it cannot be loaded.
BitmapFont* Get(const std::string& name);

// The font callers fall back to when theirs is missing (not owned; may be nullptr).
void SetDefaultFont(BitmapFont* font);
BitmapFont* DefaultFont();

// Drops every font and every remembered failure (tests, backend changes).
void Clear();

}  // namespace FontTable
