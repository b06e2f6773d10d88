/*
 * Looks up a bitmap font by name in the FontTable.
 */
#include "gui/Fonts.h"

#include "render/FontTable.h"

BitmapFont* GetFont(const std::string& name) { return FontTable::Get(name); }
