#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A creature document a level hands the game (add_creature, an egg, a
// contestant) is held to the creature document's one table of limits
// (CreatureFileLimits) before anything is built or kept from it: the game
// keeps an egg's document until it hatches, and builds a creature's
// sprites child by child.

// What a parsed document keeps, about, counted against the level's
// allowance while the egg or the creature made of it stays.
struct LevelCreatureSize {
  // What a parsed value keeps, about, besides its text.
  static constexpr int64_t kValueBytes = 64;
  int64_t bytes = 0;
};

// The document of the text if it keeps to the table, or none after one
// ERROR line naming what it was. The text's length is looked at before it
// is parsed, and the parse stops at the table's limits, so a text of
// millions of values is refused without the memory its parse would take; a
// level's run pays for the text by its bytes first. `size` gets what it
// keeps.
std::optional<nlohmann::ordered_json> ReadLevelCreatureDocument(const std::string& text, const std::string& what,
                                                                LevelCreatureSize* size = nullptr);
// The same for an egg's document, which must be an array and not empty;
// the line says no egg was made.
std::optional<nlohmann::ordered_json> ReadLevelEggDocument(const std::string& text, LevelCreatureSize* size = nullptr);
