#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class Creature;
class DishEngine;

// Whether a creature name may become a path: 1 to 64 characters of a-z,
// 0-9, "-" and ".", neither first nor last a ".", no "..". The file is the
// name plus ".json" under "creatures/".
bool IsCreatureName(const std::string& name);

// Whether a creature file on disc may be read, written or deleted by that
// name: the rule above with capitals and "_" too. The name entry types only
// lower case, but a file the player copied in as "MyFish.json" is theirs; a
// space or any other character is refused.
bool IsCreatureFileName(const std::string& name);

// Whether a creature text of that many bytes may be read at all: every
// creature text, whatever it comes from, is held to the document reader's
// cap before anything parses it. False after an ERROR line naming what it
// was.
bool CreatureTextFits(size_t bytes, const std::string& what);

// The text of the named creature's file, or tooLarge when the file that
// would be read holds more than the cap (then it is not read; an ERROR line
// says so, as for a refused name, unless quiet). The player's file that a
// link leads out of their "creatures/" is not read, with an ERROR line even
// when quiet.
struct CreatureFileText {
  std::string text;
  bool tooLarge = false;
};
CreatureFileText ReadCreatureFileWithin(const std::string& name, bool quiet = false);

// The text of the named creature's file: the player's own first, then the
// game's; empty when there is none or it is too large. A name that breaks
// the file rule is refused with an ERROR line, and so is the player's file when a
// link leads it out of their "creatures/" (the game's is then read).
std::string ReadCreatureFile(const std::string& name);

// A creature in the dish (not yet in its list) from a document that did not
// come from the player's own saves: read by the checking reader, its scripts
// kept to itself. None, with an ERROR line, when it makes none.
std::unique_ptr<Creature> ReadUntrustedCreature(DishEngine& dish, const nlohmann::ordered_json& document);
// The same from document text; none, with an ERROR line naming what it
// was, for a text that is too large or not JSON.
std::unique_ptr<Creature> ReadUntrustedCreatureText(DishEngine& dish, const std::string& text, const std::string& what);
