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

// The text of the named creature's file: the player's own first, then the
// game's; empty when there is none. A name that breaks the rule is refused
// with an ERROR line.
std::string ReadCreatureFile(const std::string& name);

// A creature in the dish (not yet in its list) from a document that did not
// come from the player's own saves: read by the checking reader, its scripts
// kept to itself. None, with an ERROR line, when it makes none.
std::unique_ptr<Creature> ReadUntrustedCreature(DishEngine& dish, const nlohmann::ordered_json& document);
// The same from document text; none, with an ERROR line naming what it
// was, for a text that is not JSON.
std::unique_ptr<Creature> ReadUntrustedCreatureText(DishEngine& dish, const std::string& text, const std::string& what);
