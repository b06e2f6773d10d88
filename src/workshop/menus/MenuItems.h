#pragma once
#include <map>
#include <string>

class ZelGuiElement;
class ZelGuiGraphic;
class ZelGuiMenubar;

// The workshop's menu items by name ("play", "undo", "hamburger", ...): a
// click on one also runs the level's event "menu_" + the name.
using NamedItems = std::map<std::string, ZelGuiElement*>;

// The colour behind the workshop's menubars.
inline constexpr float kHudBarAlpha = 0.95f;
// Marked and selected items of the workshop's menus.
inline constexpr float kMarkRed = 0.65f, kMarkGreen = 0.18f, kMarkBlue = 0.18f;
// The brain button's square in the workshop's bottom-right corner.
inline constexpr int kBrainButtonSize = 60;
// Played when a category menu opens.
inline constexpr const char* kCategorySound = "sfx/ui/category_open.ogg";

// A new image item of the bar (owned by it) from the image path, at scale 1,
// added on the side with its tooltip.
ZelGuiGraphic* AddImageItem(ZelGuiMenubar& bar, const std::string& image, int side, const std::string& title,
                            const std::string& text);
// The mouse button went down over the element this update.
bool Pressed(const ZelGuiElement* element);
// Pressed and released over the element this update.
bool Clicked(const ZelGuiElement* element);
// The pointer is over the element's button.
bool Hovered(const ZelGuiElement* element);
// Enables or disables the element's button, its image at full or the given alpha.
void SetItemEnabled(ZelGuiElement* element, bool enabled, float disabledAlpha);
// Sets the first line (the title) of the item's tooltip in the bar.
void SetTooltipTitle(ZelGuiMenubar& bar, const ZelGuiElement* item, const std::string& title);
