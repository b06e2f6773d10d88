#pragma once
#include <functional>
#include <string>

// The three neurite types of a biobit.
enum NeuriteType : int { kSoma = 0, kAxon = 1, kDendrite = 2 };

// "Soma", "Axon", "Dendrite" for 0..2, empty text otherwise.
std::string NeuriteTypeName(int type);

// True for 0, 1 and 2.
bool IsNeuriteType(int value);

// type + 1 wrapped into 1..2: axon and dendrite alternate.
int NextNeuriteType(int type);

// The cell script a neurite tile of this type gets.
std::string NeuriteScriptName(int type, bool simulateAxons);

// "gfx/brain/icon_<name in lower case>.png" for 0..2, empty text otherwise.
std::string NeuriteIconPath(int type);

// The player-facing description of the type, empty text for other values.
std::string NeuriteDescription(int type);

// Defines soma = 0, axon = 1 and dendrite = 2 through the given definer; the
// script bindings pass one that stores number values in a script scope.
void RegisterNeuriteConstants(const std::function<void(const std::string&, float)>& define);

// Number of three-letter short names; a brain holds at most this many biobits.
inline constexpr int kShortNameCount = 552;

// The word at position id mod 552 of the short-name table (a negative id is
// wrapped into the table too).
const std::string& ShortNameForId(int id);

// Position of the short name of an id in the table (0..551).
int ShortNameIndex(int id);
