#pragma once

// The game's bitmap fonts, by the names of their files in the font folder.
namespace FontName {
inline constexpr const char* kRegular = "rawengulk";
inline constexpr const char* kBold = "rawengulk_bold";
inline constexpr const char* kSmall = "rawengulk_small";
inline constexpr const char* kPixel = "rawengulkPcs";  // bold monospaced pixel letters: buttons and titles
}  // namespace FontName
