#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/sound/SoundAsset.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"

class Biobit;
class Brain;
class BrainGangliaMenu;
class Cursor;
class BrainTool;
class BrainToolAblate;
class BrainToolConnect;
class BrainToolDelete;
class BrainToolLabel;
class BrainToolLooseEnds;
class BrainToolModify;
class BrainToolMove;
class BrainToolPaint;
class BrainToolSelect;
class BrainToolStimulate;
class BrainTooltip;
class Ganglion;
class GraphDataSweep;
class HexTile;
class ICircuitHost;
class IRecorderSource;
class NeuronDetailPanel;
class NeuronMultiTracePanel;
class NeuronRecordingPanel;
class ZelCanvas;
class ZelGuiElement;
class ZelGuiMenubar;

// The brain editor of the workshop: shows the current ganglion of the
// player creature's brain on "brainhud", owns the twelve brain tools, the
// cell palette and the brain button, keeps the selection (at most 6) and a
// voltage trace per biobit, and raises `changed` in a frame that edited
// the brain. It edits the player's brain in place.
//
// Biobits it holds from one frame to the next (selection, traces, the
// tools' gestures) are held by id and looked up again each frame, so a
// deleted biobit is skipped, never read. When the player's brain is
// replaced (undo, load) the selection, gestures and traces are dropped.
class CircuitWindow {
 public:
  static constexpr int kMaxSelection = 6;
  static constexpr int kTraceCapacity = 800;

  // It and its tools read the cursor of `objects` when used; the tools pulse
  // with `pulses`.
  CircuitWindow(ICircuitHost& host, const SharedObjects& objects, PulseReads pulses = {});
  ~CircuitWindow();
  CircuitWindow(const CircuitWindow&) = delete;
  CircuitWindow& operator=(const CircuitWindow&) = delete;

  // Loads the click sounds; returns the window.
  CircuitWindow& New();
  // One stage of the staged load per call; `loaded` once done.
  void Load();
  void Update(ZelCanvas& canvas);
  void Render(ZelCanvas& canvas);

  void DeactivateTools();
  void SelectPaintTool();
  void DeactivateAll();
  void SetCurrentTool(BrainTool* tool) { currentTool_ = tool; }
  // Shift toggles one biobit; without Shift it becomes the only one.
  void ToggleSelection(Biobit* biobit);
  void ClearSelection() { selection_.clear(); }
  // The selected biobits that still live, in selection order.
  std::vector<Biobit*> SelectedBiobits() const;
  bool IsSelected(const Biobit* biobit) const;
  bool BrainEditAllowed() const;
  bool IsPanelOpen() const;
  // The channel or cell panel over the strip, else the strip or the traces
  // (the selection goes); whether one was open.
  bool CloseTopmostPanel();
  void SetTraceWindow(int n);
  int GetTraceWindow() const;
  Ganglion* GetCurrentGanglion() const;
  Brain* GetBrain() const;
  // The live biobit of the player's brain with that id, or none.
  Biobit* FindLive(int id) const;
  // A screen point in the brain view's units and back (the grid's centre
  // at the view centre, scaled by the openness).
  Vector2 ScreenToBrain(const Vector2& screen) const;
  Vector2 BrainToScreen(const Vector2& brain) const;
  // Makes a ganglion current (its highlights reset).
  void ShowGanglion(Ganglion* ganglion);
  // The ganglion still belongs to the player's brain.
  bool OwnsGanglion(const Ganglion* ganglion) const;
  // Plays one of the click sounds in "gui".
  void PlayClick(bool high);
  // The trace series of a biobit id, or none.
  std::shared_ptr<GraphDataSweep> TraceOf(int biobitId) const;
  // Drops the selection, every tool's gesture and the traces (the player's
  // brain was replaced).
  void ForgetBrain();
  // One sample per substep voltage of every biobit, all traces in step;
  // traces of deleted biobits are dropped.
  void UpdateTraces(Brain& brain);

  // The workshop around the editor.
  ICircuitHost& Host() const { return host_; }
  // Brain mode is on: the grid listens and the tools run.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // The staged load has finished.
  bool Loaded() const { return loaded_; }
  // The brain was edited in this frame; tools raise it, Update clears it.
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  void ClearChanged() { changed_ = false; }

  BrainTool* CurrentTool() const { return currentTool_; }
  // The tools, made by the load; none before it.
  BrainToolPaint* PaintTool() const { return paintTool_; }
  BrainToolLooseEnds* LooseEndsTool() const { return looseEndsTool_; }
  BrainGangliaMenu* GangliaMenu() const { return gangliaMenu_; }
  BrainToolStimulate* StimulateTool() const { return stimulateTool_; }
  BrainToolConnect* ConnectTool() const { return connectTool_; }
  BrainToolMove* MoveTool() const { return moveTool_; }
  BrainToolSelect* SelectTool() const { return selectTool_; }
  BrainToolAblate* AblateTool() const { return ablateTool_; }
  BrainTooltip* TooltipTool() const { return tooltipTool_; }

  // The panels and bars, made by the load; none before it.
  NeuronDetailPanel* DetailPanel() const { return detailPanel_.get(); }
  NeuronMultiTracePanel* TracePanel() const { return tracePanel_.get(); }
  NeuronRecordingPanel* Recorder() const { return recorder_.get(); }
  // Every tool, in creation order.
  const std::vector<std::unique_ptr<BrainTool>>& Tools() const { return tools_; }
  ZelGuiMenubar* BrainButton() const { return brainButton_.get(); }
  ZelGuiMenubar* CellPalette() const { return cellPalette_.get(); }
  // The palette items by lower-case cell-type name, one per cell type.
  const std::map<std::string, ZelGuiElement*>& PaletteItems() const { return paletteItems_; }

  // Ids of the selected biobits, in selection order (at most kMaxSelection).
  const std::vector<int>& Selection() const { return selection_; }
  // Replaces the selection; ids past kMaxSelection are dropped.
  void SetSelection(std::vector<int> ids);
  // The traces are drawn tall (Backtick or a panel's expand button).
  bool TracesExpanded() const { return tracesExpanded_; }
  void SetTracesExpanded(bool expanded) { tracesExpanded_ = expanded; }
  // The number of biobit traces kept.
  size_t TraceCount() const { return traces_.size(); }
  // The grid tile and the shown biobit under the mouse in this frame, or none.
  HexTile* HoveredTile() const { return hoveredTile_; }
  Biobit* HoveredBiobit() const { return hoveredBiobit_; }
  // Where the grid's origin is on screen and its scale; eased each update.
  Vector2 ViewCentre() const { return viewCentre_; }
  float Openness() const { return openness_; }
  void SetView(const Vector2& centre, float openness);
  // The shared pulses, as the window and its tools read them.
  const PulseTimers& Pulses() const { return pulses_.Pulses(); }
  // The game's shared objects it was handed.
  const SharedObjects& Objects() const { return objects_; }

 private:
  void UpdateBrainButton();
  void UpdatePanels(ZelCanvas& canvas);
  void UpdateHover(Ganglion& ganglion);
  void UpdatePaletteSlide();
  // Prints where the brain button and the palette items stand.
  void NoteLayout(ZelCanvas& canvas);
  void UpdateTools(ZelCanvas& canvas, Brain& brain);
  void UpdateCamera(ZelCanvas& canvas);
  // The far corner (right, bottom) of the tool tabs on the brain view, unscaled.
  Vector2 TabsCorner() const;
  // The tall strip's height: its full 400 px, or less in a window too short
  // to keep the brain view usable beside it.
  float TallStripHeight(const Vec2f& screen) const;
  void PlaceView(ZelCanvas& canvas);
  void PurgeSelection();
  void AddPaletteItem(const std::string& name);
  void BuildButtons();
  void BuildTools();

  ICircuitHost& host_;
  std::vector<std::unique_ptr<BrainTool>> tools_;  // in creation order
  bool active_ = false;
  BrainToolPaint* paintTool_ = nullptr;
  BrainTool* currentTool_ = nullptr;
  BrainToolLooseEnds* looseEndsTool_ = nullptr;
  BrainGangliaMenu* gangliaMenu_ = nullptr;
  BrainToolStimulate* stimulateTool_ = nullptr;
  BrainToolConnect* connectTool_ = nullptr;
  BrainToolMove* moveTool_ = nullptr;
  BrainToolSelect* selectTool_ = nullptr;
  BrainToolAblate* ablateTool_ = nullptr;
  BrainTooltip* tooltipTool_ = nullptr;
  std::unique_ptr<NeuronDetailPanel> detailPanel_;
  std::unique_ptr<NeuronMultiTracePanel> tracePanel_;
  std::unique_ptr<IRecorderSource> recorderSource_;
  std::unique_ptr<NeuronRecordingPanel> recorder_;  // updated every frame: hiding it ends a recording
  std::unique_ptr<ZelGuiMenubar> brainButton_;
  std::unique_ptr<ZelGuiMenubar> cellPalette_;
  std::map<std::string, ZelGuiElement*> paletteItems_;  // by lower-case cell-type name
  std::vector<std::string> cellNameQueue_;              // cell types still to add to the palette
  SoundRef clickSound_;
  SoundRef clickHighSound_;
  int loadStage_ = 0;
  GuiList guiList_;
  std::vector<int> selection_;  // ids of the selected biobits
  bool loaded_ = false;
  bool changed_ = false;
  // A biobit's voltage trace; the series is shared with the graphs drawing it.
  struct Trace {
    std::shared_ptr<GraphDataSweep> series;
    unsigned frame = 0;  // the last update that saw its biobit alive
  };
  std::map<int, Trace> traces_;  // by biobit id; mirrored axon tiles share their source's series
  bool tracesExpanded_ = false;
  HexTile* hoveredTile_ = nullptr;   // this frame only
  Biobit* hoveredBiobit_ = nullptr;  // this frame only
  float openness_ = 1.0f;
  Vector2 viewCentre_;
  Brain* lastBrain_ = nullptr;  // the brain seen in the last update
  unsigned traceFrame_ = 0;     // counts the trace updates
  std::vector<std::unique_ptr<ZelGuiElement>> paletteElements_;
  const SharedObjects& objects_;
  LayoutPrint layout_{"brain"};  // the brain button and the palette slid in
  PulseReads pulses_;
};

// The cursor the window reads, for the panels it makes; none without one.
Cursor* CursorOf(const CircuitWindow* window);
