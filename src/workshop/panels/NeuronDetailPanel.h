#pragma once
#include <memory>

#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"

class Biobit;
class BiobitMvGraph;
class BiobitOptionSection;
class CellPropertyPanel;
class ChannelPropertyPanel;
class ChannelRowSection;
class CircuitWindow;
class ExpandButton;
class ZelCanvas;
class ZelGuiLabel;
class ZelGuiShape;

// The strip along the bottom of the brain editor for the one selected
// biobit: title, voltage graph, channel rows, option menus and the edit
// button of the cell panel; the channel and cell property panels float
// above it. The biobit is held by id and looked up each frame.
class NeuronDetailPanel {
 public:
  static constexpr float kShortHeight = 190;
  static constexpr float kTallHeight = 400;

  explicit NeuronDetailPanel(CircuitWindow* window = nullptr);
  ~NeuronDetailPanel();
  NeuronDetailPanel(const NeuronDetailPanel&) = delete;
  NeuronDetailPanel& operator=(const NeuronDetailPanel&) = delete;

  static std::unique_ptr<NeuronDetailPanel> Create(CircuitWindow* window);
  void Build();
  void SetShown(bool shownNow) { visible = shownNow; }
  bool IsShown() const;
  // Fills the panel; the same biobit again does nothing unless forced.
  void ShowBiobit(Biobit* biobit, bool force);
  // The circuit window's name for ShowBiobit.
  void Fill(Biobit* biobit, bool force) { ShowBiobit(biobit, force); }
  void Clear();
  void SetTall(bool tallNow);
  // The tall strip's height in this window; a tall strip takes it at once.
  void SetTallHeight(float height);
  void Update(ZelCanvas& canvas);
  void Draw(ZelCanvas& canvas);
  // The biobit on show while it lives, else none.
  Biobit* Shown() const;
  // Hides the channel panel, else the cell panel; whether one was shown.
  bool CloseFloatingPanel();

  std::unique_ptr<ZelGuiShape> panelShape;
  GuiList guiList;
  std::unique_ptr<ExpandButton> expandButton;
  std::unique_ptr<ZelGuiLabel> titleLabel;
  std::unique_ptr<ZelGuiShape> editButton;
  std::unique_ptr<CellPropertyPanel> cellPanel;
  std::unique_ptr<ChannelPropertyPanel> channelPanel;
  std::unique_ptr<BiobitMvGraph> mvGraph;
  std::unique_ptr<ChannelRowSection> rowSection;
  std::unique_ptr<BiobitOptionSection> optionSection;

  bool visible = false;        // shown by the circuit window
  bool expandClicked = false;  // its expand button was clicked this frame
  bool tall = false;
  float tallHeight = kTallHeight;
  int biobitId = 0;  // the biobit on show, 0 for none

 private:
  bool EditAllowed() const;
  // Where the strip's graph and buttons and the floating panels stand.
  void PrintLayout(ZelCanvas& canvas);
  CircuitWindow* window_;
  Biobit* shownBiobit_ = nullptr;  // valid only while Shown() finds it
  LayoutPrint layout_{"neuron panel"};
};
