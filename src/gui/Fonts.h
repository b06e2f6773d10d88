#pragma once
#include <string>

class BitmapFont;

// The bitmap font of that name from the game's font table, loaded on first
// use from the font folder; nullptr when it cannot be loaded (reported
// once). Callers that get none fall back to FontTable::DefaultFont().
BitmapFont* GetFont(const std::string& name);
