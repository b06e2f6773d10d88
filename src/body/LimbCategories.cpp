/*
 * Turns category numbers into display names and keeps the list of known limb icons in the app
 * state, adding an icon only if it is not yet there.
 */
#include "body/LimbCategories.h"

#include <algorithm>

#include "app/AppState.h"

std::string GetLimbCategoryName(int index) {
  static const char* const kNames[kLimbCategoryCount] = {"Basic", "Organs", "Senses", "Decoration"};
  // Index 1 gives "Organs"; -1 gives "n/a" without reading the table.
  return IsLimbCategory(index) ? kNames[index] : "n/a";
}

bool IsLimbCategory(int index) { return index >= 0 && index < kLimbCategoryCount; }

namespace {
struct LimbIcons {
  static constexpr SharedSlot kSlot = SharedSlot::kLimbIcons;
  std::vector<std::string> known{"ball_icon"};
};
}  // namespace

std::vector<std::string>& KnownLimbIcons() { return appState->Owned<LimbIcons>().known; }

void AddKnownLimbIcon(const std::string& icon) {
  auto& icons = KnownLimbIcons();
  if (std::find(icons.begin(), icons.end(), icon) == icons.end()) icons.push_back(icon);
}
