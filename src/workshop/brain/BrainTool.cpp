/*
 * Gives the brain tools their shared base: a tab that can be clicked to pick the tool, and access
 * to the circuit window's state and mouse. A tool holds no copy of that state; hovered tile,
 * brain, ganglion and current tool are asked of the window at each call. RunTabProtocol turns a
 * tab click into a change of current tool, then updates the tab from the result. Mouse reads go
 * through one cursor lookup that copes with a missing cursor.
 */
#include "workshop/brain/BrainTool.h"

#include <cmath>

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/SharedObjects.h"
#include "brain/Brain.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"
#include "workshop/brain/BrainEditorStyle.h"
#include "workshop/brain/CircuitWindow.h"

bool KeyHit(int code) { return Key::Hit("", code) > 0; }

float BrainTab::ColumnX() { return 12 * hexRadius - 32; }

BrainTab::BrainTab() = default;
BrainTab::~BrainTab() = default;

void BrainTab::Create(const std::string& iconName, float y) {
  graphic = std::make_unique<ZelGuiGraphic>();
  graphic->Init("gfx/brain/ui_tab_base.png", 0, y, 1.0f);
  graphic->layerName = "brainhud";
  // Init has placed the top edge at y, so moving up by half the height makes y the centre line.
  // This needs the size, hence it follows Init: with y 100 and a height of 40 the top ends at 80.
  graphic->position.y -= graphic->size.y / 2;
  graphic->AddButton(true);
  graphic->Button()->InitDefaultSounds();
  icon = std::make_unique<ZelGuiGraphic>();
  icon->Init("gfx/brain/" + iconName, 0, 0, 0.8f);
  icon->layerName = "brainhud";
  icon->SetParent(graphic.get(), 2, 2, 0);
  icon->centred = true;
}

void BrainTab::SetTooltip(const std::string& title, const std::string& text, const std::string& hint) {
  tooltip = std::make_unique<ZelGuiTooltip>();
  tooltip->AttachTo(graphic.get(), 180);
  tooltip->layerName = "brainfx";
  tooltip->AddTitle(title);
  tooltip->AddText(text);
  if (!hint.empty()) tooltip->AddText(hint, BrainEditorStyle::keyHintColour);
  tooltip->HideNow();
}

void BrainTab::Update(ZelCanvas& canvas, bool hasBrain, Cursor& cursor) {
  // Without a brain the tab keeps its last x, while the rest of the update still runs.
  if (hasBrain) graphic->position.x = ColumnX();
  graphic->Button()->enabled = true;
  // The tint is reset to white but the current alpha is kept, so a fade on the icon survives.
  icon->colour = ZelColor(1, 1, 1, icon->colour.alpha);
  graphic->SetImage(selected ? "gfx/brain/ui_tab_selected.png" : "gfx/brain/ui_tab_base.png");
  if (tooltip) tooltip->SetShown(graphic->Button()->pointer.hover);
  graphic->Update(canvas);
  icon->Update(canvas);
  if (tooltip) tooltip->Update(canvas);
  if (graphic->Button()->pointer.hover) cursor.MarkUsed();
}

void BrainTab::Draw(ZelCanvas& canvas) {
  if (DrawLayer* layer = canvas.FindLayer("brainhud")) {
    graphic->DrawAll(*layer);
    icon->DrawAll(*layer);
  }
  if (DrawLayer* fx = canvas.FindLayer("brainfx"); fx && tooltip) tooltip->DrawAll(*fx);
}

// The null tests let a tab be asked before Create has run; it then counts as not clicked.
bool BrainTab::Clicked() const { return graphic && graphic->Button() && graphic->Button()->pointer.clicked; }

bool BrainTab::Hovered() const { return graphic && graphic->Button() && graphic->Button()->pointer.hover; }

BrainTool::BrainTool(CircuitWindow& window) : window_(window) {}

BrainTool::~BrainTool() = default;

void BrainTool::Draw(ZelCanvas& canvas) {
  if (tab) tab->Draw(canvas);
}

void BrainTool::SetCurrent(BrainTool* tool) { window_.SetCurrentTool(tool); }

bool BrainTool::IsCurrent() const { return window_.CurrentTool() == this; }

Biobit* BrainTool::GetHoveredBiobit() const { return window_.HoveredBiobit(); }

HexTile* BrainTool::GetHoveredTile() const { return window_.HoveredTile(); }

Brain* BrainTool::GetBrain() const { return window_.GetBrain(); }

Ganglion* BrainTool::GetGanglion() const { return window_.GetCurrentGanglion(); }

bool BrainTool::EditAllowed() const { return window_.BrainEditAllowed(); }

void BrainTool::RunTabProtocol(ZelCanvas& canvas) {
  if (!tab) return;
  // The click is handled first and IsCurrent is asked again for the selected flag, so the tab
  // image follows the window's answer after the change. Clicking the tab of the tool that is
  // already current changes nothing.
  if (tab->Clicked() && !IsCurrent()) SetCurrent(this);
  tab->selected = IsCurrent();
  tab->Update(canvas, GetBrain() != nullptr, *window_.Objects().cursor);
}

bool BrainTool::PointerWanted() const { return GetHoveredTile() != nullptr || (tab && tab->Hovered()); }

void BrainTool::DrawPointer(ZelCanvas& canvas, GraphicSprite& image, Vector2 at, bool centred, float scale,
                            float shade) {
  DrawLayer* hud = canvas.FindLayer("hud");
  if (!hud || !image.image) return;
  image.SetScale(scale);
  image.color = ZelColor(shade, shade, shade, 1);
  // The image's handle is its centre.
  const Vector2 half{image.size.x * scale / 2, image.size.y * scale / 2};
  // Only the given point is floored; the half size is added afterwards. An image 32 wide at scale
  // 0.5 has a half of 8, so an uncentred x of 100.7 becomes 100 and the handle goes to 108.
  Vector2 p{std::floor(at.x), std::floor(at.y)};
  if (!centred) p = {p.x + half.x, p.y + half.y};
  image.SetPosition(p.x, p.y);
  image.Draw(hud);
}

Vector2 BrainTool::Mouse() const {
  const Cursor* cursor = window_.Objects().cursor;
  return cursor ? cursor->position : Vector2{};
}

// A button's state as read through the given field; nothing without a cursor.
bool BrainTool::Button(bool InputButton::*flag, bool right) const {
  const Cursor* cursor = window_.Objects().cursor;
  // The member access binds tighter than &&, so the flag is read only after the cursor has been
  // found; without one every button reads as not pressed.
  return cursor && (right ? cursor->right : cursor->left).*flag;
}

bool BrainTool::LeftPressed() const { return Button(&InputButton::hit, false); }

bool BrainTool::LeftReleased() const { return Button(&InputButton::released, false); }

bool BrainTool::LeftHeld() const { return Button(&InputButton::down, false); }

bool BrainTool::RightPressed() const { return Button(&InputButton::hit, true); }

Vector2 BrainTool::MouseOnBrain() const { return window_.ScreenToBrain(Mouse()); }
