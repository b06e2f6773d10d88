/*
 * Builds two draggable panels, one around an animated GIF and one around the controls picture, and
 * adapts such panels to the navigation menu's help interface. Each puts its content under the
 * header built by the base class and gives it a passive button, so that hovering can be noticed.
 * The menu calls FitInto with the free area, which first scales the content where the panel
 * supports it and then moves the panel inside.
 */
#include "workshop/panels/GifPopout.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "gui/gif/Gif.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGif.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/files/Files.h"

namespace {

constexpr int kPanelX = 280;
constexpr int kPanelY = 110;
constexpr int kPanelWidth = 580;

// A level names its GIF under "gfx/"; nothing may lead out of it.
bool InsideGfx(const std::string& path) {
  // The empty path is tested before path[0] is read, and passes.
  return path.find("..") == std::string::npos && !Files::HasScheme(path) && (path.empty() || path[0] != '/') &&
         path.find('\\') == std::string::npos;
}

}  // namespace

std::unique_ptr<GifPopout> GifPopout::Build(bool prefixGfx, const std::string& path, const std::string& title,
                                            const SharedObjects& objects) {
  auto panel = std::make_unique<GifPopout>(objects);
  panel->Init(kPanelX, kPanelY, kPanelWidth, 24, 0);
  panel->BuildHeader(title, "icon_book", 0.7f);
  panel->tag = path;
  // Only a path that gets the "gfx/" prefix is checked; others are used as given.
  const bool allowed = !prefixGfx || InsideGfx(path);
  if (!allowed) Log("ERROR: refused GIF popout path '" + path + "'");
  panel->gif = panel->Make<ZelGuiGif>();
  panel->gif->Init(allowed ? (prefixGfx ? "gfx/" + path : path) : "", 0, 0, allowed);
  float gifWidth = panel->gif->size.x, gifHeight = panel->gif->size.y;
  // A refused or unreadable GIF still gives a panel with header and body, at the fixed missing
  // size.
  if (!panel->gif->gif || gifWidth <= 0 || gifHeight <= 0) {
    if (allowed) Log("ERROR: could not read GIF popout '" + path + "'");
    panel->gif->HideNow();
    gifWidth = kMissingWidth;
    gifHeight = kMissingHeight;
  }
  const float titleWidth = panel->label != nullptr ? panel->label->size.x : 0;
  // The 120 leaves room beside the title. A title of 100 over a GIF of 180 gives a width of 220,
  // and the GIF is then centred with 20 on either side.
  panel->size.x = std::max(titleWidth + 120, gifWidth);
  panel->AddBody(static_cast<int>(gifHeight));
  panel->gif->SetParent(panel.get(), -1, 3, 0);
  panel->gif->position = {(panel->size.x - gifWidth) / 2, 0};
  panel->gif->AddButton(false);
  // Update reads this button's pointer to learn that the GIF is hovered.
  panel->gif->Button()->passive = true;
  panel->children.push_back(panel->gif);
  // The lower bar closes the panel under the GIF.
  panel->underline->size.x = panel->size.x;
  panel->underline->SetParent(panel->body, -1, 3, 0);
  return panel;
}

void GifPopout::Update(ZelCanvas& canvas) {
  DraggablePanel::Update(canvas);
  if (gif != nullptr && gif->Button() && gif->Button()->pointer.hover && objects_.cursor != nullptr)
    objects_.cursor->MarkUsed();
}

std::unique_ptr<ControlCheatsheet> ControlCheatsheet::Create(GuiList* guiList) {
  auto sheet = std::make_unique<ControlCheatsheet>();
  sheet->Build(guiList);
  return sheet;
}

void ControlCheatsheet::Build(GuiList* guiList) {
  Init(kPanelX, kPanelY, kPanelWidth, 24, 0, guiList);
  BuildHeader("Controls", "icon_controls", 0.7f);
  title = "Controls";
  auto* sheet = sheet_ = Make<ZelGuiGraphic>();
  sheet->Init("gfx/unsheeted/menupanels/cheatsheet", 0, 0, 1.0f);
  sheet->SetParent(this, -1, 3, 0);
  sheet->AddButton(false);
  sheet->Button()->passive = true;
  children.push_back(sheet);
  // Taken before any scaling, so FitHeight works from the full size each time and scales do not
  // multiply.
  pictureHeight_ = sheet->size.y;
  auto* bar = bar_ = Make<ZelGuiShape>();
  bar->Init(0, 0, static_cast<int>(size.x), 8, 0);
  bar->colour = ZelColor::NewHex(0x0A0A0A);
  bar->SetParent(sheet, -1, 3, 0);
  bar->AddButton(false);
  bar->Button()->passive = true;
  children.push_back(bar);
  // The header's own line sits under the picture's bar instead.
  underline->HideNow();
}

// Header and bar keep their height and the picture gets the rest: with 500 available, a header of
// 24, a bar of 8 and a picture of 600, the scale is 468 / 600 = 0.78 and the width 452.
void ControlCheatsheet::FitHeight(float height) {
  // A picture without height would make the division below meaningless.
  if (pictureHeight_ <= 0) return;
  const float room = height - size.y - bar_->size.y;
  // The lower limit also catches negative room; below it the panel may stay taller than the area.
  const float scale = std::clamp(room / pictureHeight_, 0.25f, 1.0f);
  if (scale == sheet_->scale) return;
  sheet_->SetScale(scale);
  // The strip, and with it the close button at its right end, narrows with
  // the picture.
  size.x = std::round(kPanelWidth * scale);
  bar_->size.x = size.x;
}

void DraggableHelpPanel::FitInto(const PanelBox& area) {
  // Fitting comes first, since it can change the size that KeepInside works with.
  panel_->FitHeight(area.Height());
  panel_->KeepInside(area);
}

void DraggableHelpPanel::Draw(ZelCanvas& canvas, const std::string& layerName) {
  if (DrawLayer* layer = canvas.FindLayer(layerName)) panel_->DrawAll(*layer);
}

bool DraggableHelpPanel::HeaderHovered() const { return panel_->Button() && panel_->Button()->pointer.hover; }
