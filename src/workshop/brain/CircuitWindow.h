#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"

class Biobit;
class Brain;
class BrainGangliaMenu;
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

  explicit CircuitWindow(ICircuitHost& host);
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
  void SetCurrentTool(BrainTool* tool) { currentTool = tool; }
  // Shift toggles one biobit; without Shift it becomes the only one.
  void ToggleSelection(Biobit* biobit);
  void ClearSelection() { selection.clear(); }
  // The selected biobits that still live, in selection order.
  std::vector<Biobit*> SelectedBiobits() const;
  bool IsSelected(const Biobit* biobit) const;
  bool BrainEditAllowed() const;
  bool IsPanelOpen() const;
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

  ICircuitHost& host;
  std::vector<std::unique_ptr<BrainTool>> tools;  // in creation order
  bool active = false;                            // brain mode is on
  BrainToolPaint* paintTool = nullptr;
  BrainTool* currentTool = nullptr;
  std::unique_ptr<NeuronDetailPanel> detailPanel;
  std::unique_ptr<ZelGuiMenubar> brainButton;
  std::map<std::string, ZelGuiElement*> paletteItems;  // by lower-case cell-type name
  SoundRef clickSound;
  SoundRef clickHighSound;
  int loadStage = 0;
  BrainToolLooseEnds* looseEndsTool = nullptr;
  BrainGangliaMenu* gangliaMenu = nullptr;
  BrainToolModify* modifyTool = nullptr;
  BrainToolStimulate* stimulateTool = nullptr;
  BrainToolDelete* deleteTool = nullptr;
  BrainToolConnect* connectTool = nullptr;
  BrainToolMove* moveTool = nullptr;
  BrainToolSelect* selectTool = nullptr;
  BrainToolAblate* ablateTool = nullptr;
  BrainToolLabel* labelTool = nullptr;
  BrainTooltip* tooltipTool = nullptr;
  std::unique_ptr<ZelGuiMenubar> cellPalette;
  std::vector<std::string> cellNameQueue;
  std::unique_ptr<NeuronMultiTracePanel> tracePanel;
  std::unique_ptr<IRecorderSource> recorderSource;
  std::unique_ptr<NeuronRecordingPanel> recorder;  // updated every frame: hiding it ends a recording
  GuiList guiList;
  std::vector<int> selection;  // ids of the selected biobits
  bool loaded = false;
  bool changed = false;
  // A biobit's voltage trace; the series is shared with the graphs drawing it.
  struct Trace {
    std::shared_ptr<GraphDataSweep> series;
    unsigned frame = 0;  // the last update that saw its biobit alive
  };
  std::map<int, Trace> traces;  // by biobit id; mirrored axon tiles share their source's series
  bool tracesExpanded = false;
  HexTile* hoveredTile = nullptr;   // this frame only
  Biobit* hoveredBiobit = nullptr;  // this frame only
  float openness = 1.0f;
  Vector2 viewCentre;
  int paletteEntries = 0;  // cell-type items added to the palette

 private:
  void UpdateBrainButton();
  void UpdatePanels(ZelCanvas& canvas);
  void UpdateHover(Ganglion& ganglion);
  void UpdatePaletteSlide();
  void UpdateTools(ZelCanvas& canvas, Brain& brain);
  void UpdateCamera(ZelCanvas& canvas);
  void PlaceView(ZelCanvas& canvas);
  void PurgeSelection();
  void AddPaletteItem(const std::string& name);
  void BuildButtons();
  void BuildTools();

  Brain* lastBrain_ = nullptr;  // the brain seen in the last update
  unsigned traceFrame_ = 0;     // counts the trace updates
  std::vector<std::unique_ptr<ZelGuiElement>> paletteElements_;
};
