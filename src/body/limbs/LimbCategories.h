#pragma once
#include <string>
#include <vector>

// The four limb categories by index: "Basic", "Organs", "Senses",
// "Decoration". Limb scripts know them as the constants basic, organs,
// senses and decoration; drawings of a category live in its lower-case folder.
inline constexpr int kLimbCategoryCount = 4;

// The category's name; "n/a" outside 0 to 3.
std::string GetLimbCategoryName(int index);
bool IsLimbCategory(int index);

// The limb icons the game knows: "ball_icon" first, then each limb
// generator's icon once. Limb records are checked against it.
std::vector<std::string>& KnownLimbIcons();
// Adds an icon unless it is known.
void AddKnownLimbIcon(const std::string& icon);
