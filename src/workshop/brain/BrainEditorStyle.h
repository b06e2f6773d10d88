#pragma once
#include "geometry/ZelColor.h"

// The colours of the brain editor's menus, icons and lists.
namespace BrainEditorStyle {
inline constexpr int baseTileColour = 0x5EBFD8;                              // a hovered tile; list titles
inline constexpr ZelColor menuColour{0.09f, 0.11f, 0.15f, 0.95f};            // brain button
inline constexpr ZelColor paletteHighlightColour{1.0f, 0.25f, 0.13f, 0.7f};  // chosen palette item
inline constexpr ZelColor selectionColour = ZelColor::NewHex(0xE8AB31);      // frame of the current ganglion
inline constexpr ZelColor iconColour = ZelColor::NewHex(0x2A3A52);           // ganglion icons, drag line
inline constexpr ZelColor addIconColour = ZelColor::NewHex(0x404F64);        // the add icon
inline constexpr ZelColor addLabelColour = ZelColor::NewHex(0xC9C9C9);       // its "+"
inline constexpr ZelColor swapColour = ZelColor::NewHex(0x31E8AB);           // the line of a swap
inline constexpr ZelColor borderColour{0.4f, 0.4f, 0.4f, 1.0f};              // list borders
inline constexpr ZelColor listLabelColour{1.0f, 1.0f, 1.0f, 1.0f};           // list item labels
inline constexpr ZelColor disabledItemColour{0.1f, 0.1f, 0.1f, 1.0f};        // items that cannot be picked
inline constexpr ZelColor keyHintColour{0.55f, 0.55f, 0.55f, 1.0f};          // key hints, greyed labels
}  // namespace BrainEditorStyle
