#include "body/LimbCategories.h"

#include <algorithm>

std::string GetLimbCategoryName(int index) {
  static const char* const kNames[kLimbCategoryCount] = {"Basic", "Organs", "Senses", "Decoration"};
  return IsLimbCategory(index) ? kNames[index] : "n/a";
}

bool IsLimbCategory(int index) { return index >= 0 && index < kLimbCategoryCount; }

std::vector<std::string>& KnownLimbIcons() {
  static std::vector<std::string> icons{"ball_icon"};
  return icons;
}

void AddKnownLimbIcon(const std::string& icon) {
  auto& icons = KnownLimbIcons();
  if (std::find(icons.begin(), icons.end(), icon) == icons.end()) icons.push_back(icon);
}
