/*
 * Adapts the circuit window to the ICircuitWindow interface and owns both that window and the host
 * it talks to. Code that includes this header sees CircuitWindow as an incomplete type, and needs
 * its own header only to use what Window() returns.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "workshop/brain/GameCircuitHost.h"
#include "workshop/WorkshopEditors.h"

class CircuitWindow;
class WorkshopWindow;

// The brain editor as the workshop sees it: the circuit window over its
// game window's player creature, its mode switch and body-window calls
// routed back to the workshop.
class WorkshopCircuitWindow final : public ICircuitWindow {
 public:
  explicit WorkshopCircuitWindow(WorkshopWindow& workshop);
  ~WorkshopCircuitWindow() override;

  void Load() override;
  bool Loaded() const override;
  void Update(ZelCanvas& canvas) override;
  void Render(ZelCanvas& canvas) override;
  bool Changed() const override;
  void ClearChanged() override;
  void SetActive(bool active) override;
  bool Active() const override;
  void DeactivateTools() override;
  void SelectPaintTool() override;
  void DeactivateAll() override;
  bool PaintToolActive() const override;
  bool IsPanelOpen() const override;
  bool CloseTopmostPanel() override;
  void KeepRecordingAtExit() override;
  int PaletteItemCount() const override;
  float PaletteLeft() const override;
  float PaletteWidth() const override;
  float BrainButtonWidth() const override;
  std::string PaintCellType() const override;
  std::optional<ScreenBox> BrainButtonBar() const override;
  std::optional<ScreenBox> CellMenuEntry(const std::string& cellType) const override;
  std::optional<Vector2> BiobitScreenCentre(const Biobit& biobit) const override;

  // Usable from the end of construction, as the constructor makes the window; the reference is
  // good for as long as this object lives.
  CircuitWindow& Window() { return *window_; }

 private:
  // Must stay declared before window_: members are destroyed in reverse order, so the circuit
  // window goes first and does not outlive its host.
  GameCircuitHost host_;
  std::unique_ptr<CircuitWindow> window_;
};
