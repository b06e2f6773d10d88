/*
 * Keeps an invisible button lying over the player creature's core and turns a click on it into a
 * switch of the workshop's mode. Build makes the single item once and leaves it hidden. Each
 * Update then projects the core's place to the screen, settles whether the mouse is free, runs the
 * menubar's own update and after that reads hover and click.
 */
#include "workshop/body/CoreButton.h"

#include "app/Cursor.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "workshop/WorkshopWindow.h"

// Null is allowed and counts as not in the world, so callers can pass the player creature
// unchecked.
bool CoreInWorld(const Creature* creature) {
  if (creature == nullptr || creature->IsDestroyed()) return false;
  const Branch* core = creature->baseBranch;
  return core != nullptr && core->IsIntact() && !core->IsKilled();
}

CoreButton::CoreButton() = default;

CoreButton::~CoreButton() = default;

CoreButton* CoreButton::Build(GuiList* list) {
  Init(0, 0, 220, 220, list);
  highlightShape = 1;
  colour.alpha = 0;
  spacing = 0;
  wheelCycles = false;
  core = Make<ZelGuiShape>();
  core->Init(0, 0, 220, 220, 1);
  core->colour.alpha = 0;
  AddItem(core, 0, "Brain", "( Click to edit )");
  if (core->Button()) {
    core->Button()->sounds.ClearHover();
    core->Button()->sounds.ClearPress();
  }
  HideNow();
  return this;
}

void CoreButton::Update(WorkshopWindow& workshop, ZelCanvas& canvas) {
  Creature* creature = workshop.GetPlayerCreature();
  const DrawLayer* main = canvas.FindLayer("main");
  if (!CoreInWorld(creature) || main == nullptr) {
    HideNow();
    return;
  }
  ShowNow();
  const Vector2 at = creature->GetPosition();
  const Vec2f screen = canvas.LayerToScreen({at.x, at.y}, *main);
  // The core's size goes through the layer's scale, so the button follows the zoom. Half the
  // extent is taken off to centre it: an extent of 28 puts the corner 14 from the core's screen
  // point on both axes.
  const Vec2f extent = canvas.LayerToScreenScale({kCoreSize, kCoreSize}, *main);
  position = Vector2(screen.x - extent.x / 2, screen.y - extent.y / 2);
  size = Vector2(extent.x, extent.y);
  core->size = size;
  PlaceItem(core, 0);
  // A menu or panel that took the mouse first keeps it. A body tool at work
  // has it too: the button then leaves the mouse to it, so that a part in
  // hand is placed on the core instead of being dropped.
  Cursor* cursor = workshop.Objects().cursor;
  const IBodyWindow* body = workshop.BodyWindow();
  const bool toolAtWork = body != nullptr && body->ToolAtWork();
  const bool free = (cursor == nullptr || !cursor->IsUsed()) && !toolAtWork;
  // This has to be settled before the menubar's update below, because hover and click are read
  // straight after it.
  if (core->Button()) core->Button()->enabled = free;
  claimBusy = !toolAtWork;
  ZelGuiMenubar::Update(canvas);
  // When the mouse belongs to something else, the button neither marks the cursor as used nor
  // toggles the mode.
  if (core->Button() == nullptr || !free) return;
  if (core->Button()->pointer.hover && cursor != nullptr) cursor->MarkUsed();
  if (core->Button()->pointer.clicked) workshop.ToggleMode();
}

void CoreButton::SetTitleBrain() { SetTitle("Brain"); }

void CoreButton::SetTitleBody() { SetTitle("Body"); }

void CoreButton::SetTitle(const char* title) {
  ZelGuiTooltip* tooltip = FindTooltipFor(core);
  if (tooltip == nullptr) return;
  if (ZelGuiLabel* line = tooltip->GetFirstLine()) line->SetText(title);
}
