#pragma once
// Shared by the files of the level's game functions (timers, the workshop,
// voice lines, the player creature, the HUD, places and creatures).
#include <string>

#include "script/memory/VMValue.h"

class Creature;
class DishEngine;
class IGameWorkshop;
class Level;
class LevelHost;
class LevelScriptInterface;

namespace levelgame {

// The game's workshop, or none with one ERROR line naming the function.
IGameWorkshop* GameWorkshop(const LevelScriptInterface& script, const std::string& function);
// The player creature: none without a game (one ERROR line) or without a
// player (silently).
Creature* PlayerCreature(const LevelScriptInterface& script, const std::string& function);
// The argument's number, converted as VMValueToFloat does, and cut to a
// whole number (NaN 0, saturating).
int IntArgument(const VMArgs& arguments, size_t index);
// The lower-cased text of an argument (raw: a number gives "").
std::string LowerText(const VMArgs& arguments, size_t index);

// Each is handed the interface whose call it serves (its level is none for
// a bare interface).
using GameFunction = Ref<VMValue> (*)(LevelScriptInterface& script, const VMArgs&);
struct GameFunctionEntry {
  const char* name;
  GameFunction function;
};

// The player creature and its brain.
const GameFunctionEntry* CreatureFunctions(size_t& count);

}  // namespace levelgame
