#pragma once
#include <array>
#include <string>
#include <vector>

#include "geometry/Vector3.h"
#include "geometry/ZelColor.h"

// The word tables and shared constants that the GUI, the creature bodies,
// the nervous system, the scripts, the levels, the workshop and the sharing
// code read. They live here, below all of their readers, with their
// starting values; readers index them as documented beside each. Constants
// with an owner live with it: the hex grid and the ganglion colours in
// brain/HexTile.h and brain/Ganglion.h, the collision categories, polygon
// drag and speed range in the physics engine and the dish, the tooltip,
// slider and choice-menu styles in gui/InterfaceStyle.h.

// --- Word tables ---
extern const std::array<std::string, 4> ionSymbols;         // short name of ion 0..3
extern const std::array<std::string, 4> ionNames;           // full name of ion 0..3
extern const std::array<int, 4> ionCharges;                 // charge number z, in ionSymbols order
extern const std::array<std::string, 4> transmitterNames;   // transmitter 0..3
extern const std::array<std::string, 3> neuritePartNames;   // soma, axon, dendrite
extern const std::array<std::string, 6> ruleActionNames;    // ion-channel rule action 0..5
extern const std::array<std::string, 4> limbCategoryNames;  // body editor's limb categories
extern const std::array<std::string, 6> itemKindNames;      // item kinds of levels and rooms
extern const std::array<std::string, 4> racePlaces;         // race result table
constexpr int kCellWordCount = 552;
extern const std::array<std::string, kCellWordCount> cellWords;  // a cell's short name: id modulo 552

// The sharing code's banned names: comma-separated, lower case, ending in a
// comma (so a split yields an empty last entry).
extern const std::string bannedNames;
// bannedNames split at commas, made on first use (the empty last entry kept).
const std::vector<std::string>& BannedNameList();
// Whether the lower-cased name equals an entry of the list.
bool IsBannedName(const std::string& name);

// --- Creature bodies and physics ---
extern const ZelColor branchColor;  // default colour of a limb branch
extern const Vector3 muscleTint;    // motor-unit and muscle lines

// --- Scripts ---
extern const std::string lightScriptFolder;  // "lights/"

// --- Levels, rooms and map editor ---
extern const ZelColor roomDarkColor;   // generated rooms' sprites
extern const ZelColor roomEarthColor;  // generated rooms; a level's enclosure
extern const Vector3 editorShade;      // the map editor's tool menus

// --- Colours shared by the workshop, the levels, the sharing and the GUI ---
extern const ZelColor goldColor;
extern const ZelColor blackColor;
extern const ZelColor whiteColor;
extern const ZelColor shadowColor;  // black, alpha 0.95
extern const Vector3 dimShade;
extern const Vector3 darkShade;
extern const Vector3 greyShade;
extern const Vector3 paleShade;
extern const ZelColor greenColor;
extern const ZelColor cyanColor;
extern const ZelColor traceYellow;
extern const ZelColor rulePink;
extern const ZelColor ruleYellow;
extern const ZelColor mutedRed;
extern const ZelColor optionGreen;
extern const ZelColor panelDark;
extern const ZelColor trashRed;
extern const ZelColor poolBlue;
extern const ZelColor poolGreen;
extern const ZelColor bucketGreen;
extern const ZelColor bucketDark;
