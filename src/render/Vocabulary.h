#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/Vector3.h"
#include "render/ZelColor.h"

// The word tables and shared constants that the GUI, the creature bodies,
// the nervous system, the scripts, the levels, the workshop and the sharing
// code read. They live here, below all of their readers, with their
// starting values; readers index them as documented beside each.

// --- Word tables ---
extern const std::array<std::string, 4> ionSymbols;        // short name of ion 0..3
extern const std::array<std::string, 4> ionNames;          // full name of ion 0..3
extern const std::array<int, 4> ionCharges;                // charge number z, in ionSymbols order
extern const std::array<std::string, 4> transmitterNames;  // transmitter 0..3
extern const std::array<std::string, 3> neuritePartNames;  // soma, axon, dendrite
extern const std::array<std::string, 6> ruleActionNames;   // ion-channel rule action 0..5
extern const std::array<std::string, 4> limbCategoryNames; // body editor's limb categories
extern const std::array<std::string, 6> itemKindNames;     // item kinds of levels and rooms
extern const std::array<std::string, 4> racePlaces;        // race result table
extern const std::array<std::string, 3> collisionLayerNames;  // each gets a collision bit
constexpr int kCellWordCount = 552;
extern const std::array<std::string, kCellWordCount> cellWords;  // a cell's short name: id modulo 552

// The sharing code's banned names: comma-separated, lower case, ending in a
// comma (so a split yields an empty last entry).
extern const std::string bannedNames;
// bannedNames split at commas, made on first use (the empty last entry kept).
const std::vector<std::string>& BannedNameList();
// Whether the lower-cased name equals an entry of the list.
bool IsBannedName(const std::string& name);

// --- Hexagon grid of the brain ---
extern const float hexRadius;         // 19: size of a ganglion's hex tile
extern const float hexRadiusInverse;  // 1 / 19
extern const float hexRowStep;        // 1.5 x hexRadius: between tile rows
extern const float hexColumnStep;     // sqrt(3) x hexRadius: between tile columns
// Cube-coordinate steps to the six neighbours of a tile, direction i (mod 6).
extern const std::array<Vector3, 6> hexDirections;

// --- Nervous system drawing (24-bit colour values) ---
extern const uint32_t ganglionTintA;     // 1F2DF2
extern const uint32_t ganglionTintB;     // CD980A
extern const uint32_t ganglionBaseColor; // 5D7DA8: each ganglion's colour derives from it

// --- Creature bodies and physics ---
extern const ZelColor branchColor;   // default colour of a limb branch
extern const Vector3 muscleTint;        // motor-unit and muscle lines
extern const float polygonDrag;      // polygon drag coefficient
extern std::map<std::string, uint16_t> collisionBits;  // filled by the physics engine
extern const Vector2 speedRange;     // lowest and highest simulation speed

// --- Scripts ---
extern const std::string lightScriptFolder;  // "lights/"

// --- Levels, rooms and map editor ---
extern const ZelColor roomDarkColor;   // generated rooms' sprites
extern const ZelColor roomEarthColor;  // generated rooms; a level's enclosure
extern const Vector3 editorShade;         // the map editor's tool menus

// --- GUI toolkit ---
extern const std::string tooltipTitleFont;  // "rawengulk_bold"
extern const std::string tooltipTextFont;   // "rawengulk_small"
extern const ZelColor tooltipTitleColor;
extern const ZelColor tooltipTextColor;
extern const ZelColor sliderGrey;
extern const ZelColor sliderRed;
extern const ZelColor sliderDark;
extern const ZelColor sliderDarkRed;
extern const ZelColor choiceBlue;  // a choice's variant menu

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

// The neuron recorder's chosen folder; "" until the player picks one.
extern std::string recordingFolder;
