#pragma once
#include <string>

#include "workshop/brain/BrainTool.h"

class ZelGuiMenubar;

// Places cells of the chosen palette type on empty tiles and repaints
// somas of another type. The editor's default tool; `active` while the
// editor is in paint mode, even while another tool briefly has the mouse.
class BrainToolPaint final : public BrainTool {
 public:
  using BrainTool::BrainTool;

  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  void SetCellPaint(const std::string& cellName);
  ZelGuiMenubar* GetPalette() const;
  // A release over a hovered tile paints or repaints there.
  void PaintAt();
  // Takes the mouse back when the gesture it handed off has ended.
  void ResumeAfterHandOff();
  // A deletable soma outside a bundle whose cell type differs from `cellName`.
  static bool IsRepaintable(const Biobit* biobit, const std::string& cellName);

  std::string paintName;  // lower case; empty: nothing chosen
  bool active = false;
};
