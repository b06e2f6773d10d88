#pragma once
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bindings/CreatureFileLimits.h"

class Branch;
class Creature;
class DishEngine;
class PhysicsEngine;

// The creature JSON document: an array of ten sections, [0] joints, [1]
// joint springs, [2] branches, [3] muscles, [4] biobits, [5] cell scripts,
// [6] channel scripts, [7] light scripts, [8] header, [9] photophores.
// Documents come from other players and the sharing server: the reader
// checks every number and index, keeps the document's scripts in its own
// table, and refuses what it cannot build with one ERROR line.
namespace CreatureDocument {

// Longest document text read, in bytes.
constexpr size_t kMaxTextBytes = CreatureFileLimits::kTextBytes;
// Most joint, spring, muscle and photophore records a section may hold.
constexpr size_t kMaxRecords = 4096;
// Most convex pieces the branches may hold together. Each piece is a
// fixture, and the physics pairs every fixture with each one it overlaps:
// tens of thousands of pieces piled in one place ask it for billions of
// pairs, which it cannot hold (a crash on the first step).
constexpr size_t kMaxPieces = 4096;

// The whole document of the creature as it is now.
nlohmann::ordered_json ToJson(const Creature& creature);
// ToJson as JSON text.
std::string ToJsonText(const Creature& creature);
// The body from the cached document, the brain and its scripts as they are
// now; the cached document is left as it is.
nlohmann::ordered_json ToJsonFromCache(const Creature& creature);

// The creature's welds and revolutes, then every motor unit's joint.
std::vector<b2Joint*> PruneJoints(const Creature& creature);
// Section [0]: "A"/"B" are the bodies' places in bodies (-1: not there).
nlohmann::ordered_json JointsToJson(const std::vector<b2Joint*>& joints, const std::vector<b2Body*>& bodies);
// Section [8].
nlohmann::ordered_json HeaderToJson(const Creature& creature);
// The name written in section [8], "" when there is none.
std::string NameInHeader(const nlohmann::ordered_json& document);
// Writes the name where NameInHeader reads it (a header without a name
// gains one); a document without a section [8] is left alone.
void SetNameInHeader(nlohmann::ordered_json& document, const std::string& name);

// The creature of a document text in the dish, or none (after one ERROR
// line) when the text is not a document that can be built. A text or
// document past CreatureFileLimits is refused before anything is built;
// the whole load, its scripts included, runs within the table's time and
// memory and prints at most its lines; past them, or out of memory, the
// creature is refused and nothing of it stays.
std::unique_ptr<Creature> FromJsonText(const std::string& text, DishEngine& dish);
// The creature of a parsed document, or none (after one ERROR line, with
// everything built for it destroyed).
std::unique_ptr<Creature> FromJson(const nlohmann::ordered_json& document, DishEngine& dish);
// The same, the creature keeping the document itself rather than a copy.
std::unique_ptr<Creature> FromJson(nlohmann::ordered_json&& document, DishEngine& dish);
// The joints of section [0] (records marked "muscle" skipped) with the
// springs of section [1] (the last of an id counts), between the loaded branches' bodies by their
// records' numbers.
std::vector<b2Joint*> JointsFromJson(const nlohmann::ordered_json& joints, const nlohmann::ordered_json& springs,
                                     const std::map<int, b2Body*>& bodies, PhysicsEngine& physics);

// The text with "$q" read as a double quote and "$Q" as a single one, as
// older documents wrote them inside scripts.
std::string Unquoted(const std::string& text);

// Installs the document as the creature's (cached by a new creature).
void InstallCreatureDocument();

}  // namespace CreatureDocument
