/*
 * Builds the play button and the undo, redo and symmetry buttons, then turns clicks and keys into
 * calls on the workshop at each Update. Build has to run first, since Update uses the item
 * pointers it stores. The play button flips the game window between editing and live, or, while
 * its bar is hidden, lets Space pause and resume the dish. Its look changes separately, through
 * ShowLiveState. The editing buttons act on the body window and the undo history, and do nothing
 * during a live run.
 */
#include "workshop/menus/PlayPauseMenu.h"

#include <algorithm>

#include "app/Key.h"
#include "app/sound/SoundGroup.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "world/GameWindow.h"
#include "workshop/WorkshopWindow.h"

namespace {
constexpr const char* kPlayKeyText = "( Spacebar )";
constexpr const char* kBareCoreText = "Add a limb first: the core alone cannot swim.";
}  // namespace

PlayPauseMenu* PlayPauseMenu::Build(NamedItems& items, GuiList* list) {
  Init(0, 0, 140, 60, list);
  colour = ZelColor{0, 0, 0, kHudBarAlpha};
  inherit.fromParent = false;
  spacing = 0;
  tooltipWidth = 210;
  itemSize = Vector2(140, 60);
  playItem = AddImageItem(*this, "gfx/menus/icon_play", 0, "Play!", kPlayKeyText);
  items["play"] = playItem;
  FitSizeToItems(0);
  return this;
}

void PlayPauseMenu::Update(WorkshopWindow& workshop, ZelCanvas& canvas) {
  SetShown(workshop.LevelFlag("can_toggle_live"));
  const Creature* creature = workshop.GetPlayerCreature();
  // The core alone cannot go live.
  const bool enabled = creature == nullptr || creature->BranchCount() > 1;
  SetItemEnabled(playItem, enabled, 0.5f);
  ExplainWhyDisabled(enabled, canvas);
  DishEngine* dish = workshop.Window().dish.get();
  if (!IsShown()) {
    if (dish == nullptr || Key::Hit("", KeyCode::kSpace) == 0) return;
    // At speed 2 the first Space stores 2 and asks for 0; the next finds the dish stopped and asks
    // for 2 again.
    float speed = rememberedSpeed;
    if (dish->Speed() > 0) {
      rememberedSpeed = dish->Speed();
      speed = 0;
    }
    speed = std::clamp(speed, DishEngine::kMinSpeed, DishEngine::kMaxSpeed);
    if (speed != dish->Speed()) dish->SetSpeed(speed);
    return;
  }
  // Space obeys the same condition as the button, so a body with no limb cannot go live from the
  // keyboard either.
  if (!enabled || (Key::Hit("", KeyCode::kSpace) == 0 && !Pressed(playItem))) return;
  GameWindow& window = workshop.Window();
  window.SetLive(!window.live);
  if (window.live) PlaySoundInGroup("sfx/ui/live_splash.ogg", "gui", false, false, 1.0f);
}

void PlayPauseMenu::ExplainWhyDisabled(bool enabled, ZelCanvas& canvas) {
  // The tooltip is rewritten just when the state flips. This relies on playEnabled starting true,
  // which matches the key text given in Build.
  if (enabled != playEnabled) {
    playEnabled = enabled;
    const ZelGuiTooltip* tip = FindTooltipFor(playItem);
    // The current title is carried over, because ShowLiveState may have changed it since Build.
    const std::string title = tip != nullptr ? tip->GetTitleText() : std::string("Play");
    SetItemTooltip(playItem, 0, title, enabled ? kPlayKeyText : kBareCoreText);
  }
  // A disabled button reports no hover: the bar is told, so the tooltip
  // still says why the button is grey.
  if (!enabled && IsShown() && IsVisible()) {
    const Vector2 t = playItem->GetTopLeft();
    const Vec2f m = canvas.MouseOnLayer(playItem->layerName);
    if (t.x < m.x && m.x < t.x + playItem->size.x && t.y < m.y && m.y < t.y + playItem->size.y)
      SetHoveredItem(playItem);
  }
}

void PlayPauseMenu::ShowLiveState(bool live) {
  if (playItem == nullptr) return;
  // The size is put back after the image change, so the button keeps its place in the bar whatever
  // size the new image brings.
  const Vector2 kept = playItem->size;
  playItem->SetImage(live ? "gfx/menus/icon_stop" : "gfx/menus/icon_play");
  playItem->size = kept;
  SetTooltipTitle(*this, playItem, live ? "Edit" : "Play");
}

EditorControlsMenu* EditorControlsMenu::Build(NamedItems& items, GuiList* list) {
  Init(0, 0, 80, 60, list);
  itemSize = Vector2(60, 60);
  highlightShape = 1;
  colour = ZelColor{0, 0, 0, kHudBarAlpha};
  spacing = 4;
  tooltipWidth = 210;
  selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  undoItem = AddImageItem(*this, "gfx/menus/icon_undo", 0, "Undo", "( Ctrl + Z )");
  // This must stay directly after the undo item is added: the extra line goes to the newest
  // tooltip.
  GetLastTooltip()->AddText("Right-click body parts and neurons to delete.");
  redoItem = AddImageItem(*this, "gfx/menus/icon_redo", 0, "Redo", "( Ctrl + Shift + Z )");
  symmetryItem = AddImageItem(*this, "gfx/menus/icon_symmetry", 0, "Symmetry Mode", "( X )");
  items["undo"] = undoItem;
  items["redo"] = redoItem;
  items["symmetry"] = symmetryItem;
  FitSizeToItems(0);
  return this;
}

void EditorControlsMenu::Update(WorkshopWindow& workshop) {
  if (!workshop.LevelFlag("edit_limbs") || workshop.IsLive()) return;
  symmetryItem->ShowNow();
  IBodyWindow* body = workshop.BodyWindow();
  if (body != nullptr && (Key::Hit("", KeyCode::kX) > 0 || Pressed(symmetryItem))) body->ToggleSymmetry();
  // The mark is read back from the body window instead of from the click, so it also follows a
  // symmetry change made elsewhere.
  if (body != nullptr && body->Symmetry()) {
    MarkItem(symmetryItem);
  } else {
    UnmarkItem(symmetryItem);
  }
  // Ctrl+Z counts once for both actions and Shift picks between them, so Ctrl+Shift+Z never undoes
  // as well.
  const bool ctrlZ = Key::Down("", KeyCode::kCtrl) && Key::Hit("", KeyCode::kZ) > 0;
  const bool shift = Key::Down("", KeyCode::kShift);
  const bool undo = Pressed(undoItem) || (ctrlZ && !shift);
  const bool redo = Pressed(redoItem) || (ctrlZ && shift);
  // What is being edited is the newest step first (a muscle chain still
  // open, an edit not yet recorded): undo takes back that edit, not the
  // one before it as well.
  if (undo || redo) workshop.RecordOpenEdits();
  // Asked after the open edits are recorded, so an edit that was still open can count as the step
  // to take back.
  const bool canUndo = workshop.CanUndo();
  SetItemEnabled(undoItem, canUndo, 0.3f);
  if (canUndo && undo) workshop.HandOffUndo();
  const bool canRedo = workshop.CanRedo();
  SetItemEnabled(redoItem, canRedo, 0.3f);
  if (canRedo && redo) workshop.HandOffRedo();
}
