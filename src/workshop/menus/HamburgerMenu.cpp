/*
 * Builds the File menu and turns clicks and shortcuts into workshop actions. Build creates the
 * hamburger button and its drop-down, and registers the items by name in a shared map, which
 * ExperimentMenu later uses to find the options item. Update first settles whether the menu is
 * open, from presses and clicks elsewhere, then shows or hides the drop-down, and lastly handles
 * the individual items. Level flags decide whether saving and clearing are offered. Build must
 * come before Update, which uses the item pointers directly.
 */
#include "workshop/menus/HamburgerMenu.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/sound/SoundAsset.h"
#include "app/SharedObjects.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "workshop/menus/MenuItems.h"
#include "world/GameWindow.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/WorkshopWindow.h"

namespace {
constexpr float kDropDownSlide = 380;
}  // namespace

HamburgerMenu* HamburgerMenu::Build(NamedItems& items, GuiList* list) {
  Init(0, 0, 60, 60);
  SetAnchorModeX(5);
  SetMargin(0);
  itemSize = Vector2(60, 60);
  colour = ZelColor{0.3f, 0.3f, 0.3f, 1};
  selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  hamburgerItem = AddImageItem(*this, "gfx/menus/icon_hamburger", 0, "File", "Menu & Options");
  if (hamburgerItem->Button()) hamburgerItem->Button()->sounds.press = LoadSoundAsset("sfx/ui/category_open.ogg");
  items["hamburger"] = hamburgerItem;
  FitSizeToItems(0);
  SetPosition(-size.x, 0);

  dropDown = Make<ZelGuiMenubar>();
  dropDown->Init(0, 0, 60, 60, list);
  dropDown->SetParent(this, 0, -1, 0);
  dropDown->colour = ZelColor{0, 0, 0, 1};
  dropDown->itemSize = Vector2(52, 52);
  dropDown->highlightShape = 1;
  dropDown->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  dropDown->fade.transition = 1;
  dropDown->fade.slide = Vector2(kDropDownSlide, 0);
  dropDown->fade.speed = 0.75f;
  dropDown->SetShown(false);
  dropDown->SetAlpha(0);
  const struct {
    const char* name;
    const char* image;
    const char* title;
    const char* text;
    ZelGuiGraphic** field;
  } rows[] = {
      {"save", "gfx/menus/icon_save", "Save/Load", "( Ctrl + S )", &save},
      {"burn", "gfx/menus/icon_trash", "Clear", "BURN IT WITH FIRE", &burn},
      {"patterns", "gfx/menus/icon_book", "Patterns", "Step-by-step guides.", &patterns},
      {"controls", "gfx/menus/icon_controls", "Controls", "Cheatsheet for keyboard controls.", &controls},
      {"options", "gfx/menus/icon_gear", "Options", "Graphics and sound settings.", &options},
      {"home", "gfx/menus/icon_home", "Exit to Map", "( Escape )", &home},
  };
  // Each row stores its new item twice: in the member that field points to, for Update, and in the
  // map under its name, for lookups from other menus.
  for (const auto& row : rows) {
    *row.field = AddImageItem(*dropDown, row.image, 3, row.title, row.text);
    items[row.name] = *row.field;
  }
  if (ZelGuiTooltip* tooltip = dropDown->FindTooltipFor(patterns)) tooltip->AddText("( H )");
  dropDown->FitSizeToItems(3);
  if (list != nullptr) list->push_back(this);
  return this;
}

// The selection serves as the open state: Update opens the menu by selecting hamburgerItem, and
// selecting nothing closes it.
void HamburgerMenu::Close() { Select(nullptr); }

void HamburgerMenu::Update(NaviMenu& navi, WorkshopWindow& workshop) {
  // During a live run nothing below is handled, keyboard shortcuts included.
  if (workshop.IsLive()) return;
  if (Pressed(hamburgerItem)) {
    if (GetSelected() == nullptr) {
      Select(hamburgerItem);
    } else {
      Close();
    }
  }
  if (const Cursor* cursor = workshop.Objects().cursor) {
    // The drop-down counts as part of the menu, so a left click on one of its items does not close
    // it. A right click closes it wherever the cursor is.
    const bool overMenu = Hovered(this) || Hovered(hamburgerItem) || Hovered(dropDown);
    if ((cursor->left.pressed && !overMenu) || cursor->right.pressed) Close();
  }
  // The open drop-down keeps the hamburger's tooltip hidden.
  if (IsOpen()) {
    if (ZelGuiTooltip* tooltip = FindTooltipFor(hamburgerItem)) tooltip->HideNow();
  }
  // Placed after all the opening and closing above, so the drop-down follows a click within the
  // same update.
  dropDown->SetShown(IsOpen());

  const bool editLimbs = workshop.LevelFlag("edit_limbs");
  // Editing limbs must be allowed along with loading or saving; either of those two is enough.
  // Otherwise the item is hidden and Ctrl+S is ignored too, as the key is read only in this
  // branch.
  if (editLimbs && (workshop.LevelFlag("file_load") || workshop.LevelFlag("file_save"))) {
    save->SetShown(true);
    const bool saveKey = Key::Down("", KeyCode::kCtrl) && Key::Hit("", KeyCode::kS) > 0;
    if (Pressed(save) || saveKey) {
      workshop.OpenCreatureFileModal();
      // The key says save: a window last left on LOAD would take the typed
      // name as a creature to load.
      if (saveKey) navi.TurnFileModalToSave();
    }
  } else {
    save->HideNow();
  }
  if (Pressed(options)) navi.OpenOptions();
  // The key is tested apart from the item, so H toggles the book with the menu closed as well.
  if (Pressed(patterns) || Key::Hit("", KeyCode::kH) > 0) navi.TogglePatternBook();
  if (Pressed(controls)) navi.ToggleControlsCheatsheet();
  // The sheet opens under the item's tooltip, over its own close button.
  if (navi.cheatsheet && navi.cheatsheet->IsShown()) {
    if (ZelGuiTooltip* tooltip = dropDown->FindTooltipFor(controls)) tooltip->HideNow();
  }
  if (editLimbs) {
    burn->SetShown(true);
    // The old creature is removed before the new one is spawned; the other way round, the removal
    // could hit the replacement.
    if (Pressed(burn)) {
      workshop.Window().RemovePlayerCreature();
      workshop.Window().SpawnPlayerCreature();
    }
  } else {
    burn->HideNow();
  }
  if (Pressed(home)) workshop.Window().ShowExitPrompt();
}

ExperimentMenu* ExperimentMenu::Build() {
  colour = ZelColor{0, 0, 0, kHudBarAlpha};
  itemSize = Vector2(60, 60);
  selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  return this;
}

// Adds no item of its own but reacts to the one registered as "options". The lookup is repeated on
// each update, and a missing entry simply means nothing happens.
void ExperimentMenu::Update(NaviMenu& navi) {
  auto found = navi.namedItems.find("options");
  if (found != navi.namedItems.end() && Pressed(found->second)) navi.OpenOptions();
}
