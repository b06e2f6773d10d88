#pragma once
#include <memory>
#include <string>

#include "gui/modals/DraggablePanel.h"
#include "workshop/WorkshopPanels.h"

class ZelGuiGif;
class ZelGuiGraphic;
struct SharedObjects;

// A floating panel with one animated GIF under a titled header: beside a
// manual's page, or asked for by a level script. Its tag is the path it was
// built for.
class GifPopout : public DraggablePanel {
 public:
  // The size given to a popout whose GIF cannot be shown.
  static constexpr int kMissingWidth = 200;
  static constexpr int kMissingHeight = 150;

  // A level's path (prefixGfx: the file is "gfx/" + path) must stay inside
  // "gfx/": a path with "..", a scheme, a leading "/" or a backslash is
  // refused with an ERROR line, and so shows no GIF.
  // It reads the cursor of `objects` when used.
  static std::unique_ptr<GifPopout> Build(bool prefixGfx, const std::string& path, const std::string& title,
                                          const SharedObjects& objects);
  explicit GifPopout(const SharedObjects& objects) : objects_(objects) {}
  // Hovering the GIF takes the mouse (of the cursor) from the editors underneath.
  void Update(ZelCanvas& canvas) override;

  ZelGuiGif* gif = nullptr;  // owned by the panel

 private:
  const SharedObjects& objects_;
};

// The controls cheatsheet: one picture of the game's controls.
class ControlCheatsheet : public DraggablePanel {
 public:
  static std::unique_ptr<ControlCheatsheet> Create(GuiList* guiList);
  void Build(GuiList* guiList);
  // The picture is scaled down to fit a short window.
  void FitHeight(float height) override;

 private:
  ZelGuiGraphic* sheet_ = nullptr;
  ZelGuiShape* bar_ = nullptr;
  float pictureHeight_ = 0;  // at full size
};

// A draggable panel as the navigation menu holds its help panels.
class DraggableHelpPanel : public IHelpPanel {
 public:
  explicit DraggableHelpPanel(std::unique_ptr<DraggablePanel> panel) : panel_(std::move(panel)) {}

  void Update(ZelCanvas& canvas) override { panel_->Update(canvas); }
  void Draw(ZelCanvas& canvas, const std::string& layerName) override;
  bool IsShown() const override { return panel_->IsShown(); }
  float Alpha() const override { return panel_->GetAlpha(); }
  void ShowNow() override { panel_->ShowNow(); }
  void HideNow() override { panel_->HideNow(); }
  Vector2 Position() const override { return panel_->position; }
  void SetPosition(const Vector2& at) override { panel_->position = at; }
  std::string Name() const override { return panel_->tag; }
  bool HeaderHovered() const override;
  void FitInto(const PanelBox& area) override;
  PanelBox Extent() override { return panel_->Extent(); }

  DraggablePanel& Panel() { return *panel_; }

 private:
  std::unique_ptr<DraggablePanel> panel_;
};
