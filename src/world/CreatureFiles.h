#pragma once
#include <functional>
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

// Makes a creature in the dish (not yet in its list) from a creature
// document read from outside the player's own saves: its scripts run
// contained. None when the document does not make one.
using CreatureDocumentReader =
    std::function<std::unique_ptr<Creature>(DishEngine& dish, const nlohmann::ordered_json& document)>;
void SetCreatureDocumentReader(CreatureDocumentReader reader);
// Through the installed reader; none, with an ERROR line, when it gives none
// or none is installed.
std::unique_ptr<Creature> ReadUntrustedCreature(DishEngine& dish, const nlohmann::ordered_json& document);
