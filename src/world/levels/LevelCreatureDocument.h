#pragma once
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What a creature document a level hands the game (add_creature, an egg,
// a contestant) may hold before anything is built or kept from it: the
// game keeps an egg's document until it hatches, and builds a creature's
// sprites child by child. The shipped creatures hold under 1,300 values
// and no sprite children.
struct LevelCreatureLimits {
  // Values of the whole document (numbers, texts, arrays, objects).
  static constexpr size_t kMostValues = 65536;
  // Sprite children ("children" or "cld") in all its sprites together.
  static constexpr size_t kMostSpriteChildren = 4096;
  // What a parsed value keeps, about, besides its text.
  static constexpr int64_t kValueBytes = 64;
};

// What a parsed document keeps: its values and its texts.
struct LevelCreatureSize {
  size_t values = 0;
  size_t spriteChildren = 0;
  int64_t bytes = 0;
};

// The document of the text if it is a JSON array within the limits, or
// none after one ERROR line naming what it was. The text is looked over
// before it is parsed, so a text of millions of values is refused without
// the memory its parse would take; a level's run pays for the text by its
// bytes first. `size` gets what it keeps.
std::optional<nlohmann::ordered_json> ReadLevelCreatureDocument(const std::string& text, const std::string& what,
                                                                LevelCreatureSize* size = nullptr);
// Whether a parsed document is within the limits (after one ERROR line
// when not); `size` gets what it keeps.
bool LevelCreatureDocumentFits(const nlohmann::ordered_json& document, const std::string& what,
                               LevelCreatureSize* size = nullptr);
// The same for an egg's document, which must be an array and not empty;
// the line says no egg was made.
std::optional<nlohmann::ordered_json> ReadLevelEggDocument(const std::string& text, LevelCreatureSize* size = nullptr);
