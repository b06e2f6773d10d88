#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiMenubar.h"

class Biobit;
class ChannelPropertyPanel;
class Cursor;
class IonChannel;
class ZelGuiGraphic;
class ZelGuiLabel;

// One dot per channel script of a biobit in an ion's row: how much of its
// channels' conductance is open now (white square) against all of it (dark
// square), whether they are disabled or locked, and how far their timer ran.
class ChannelDot : public ZelGuiShape {
 public:
  ChannelDot();
  ~ChannelDot() override;

  void Setup(int ion);
  void AddChannel(const std::shared_ptr<IonChannel>& channel);
  // A square's side for a conductance: against 120 units below that total,
  // else against the total; never under 2 px while visible at all.
  static void SizeDot(ZelGuiElement& element, float value, float max, float speed);
  static void SizeDotToShare(ZelGuiElement& element, float share, float speed);
  static float EaseSide(float current, float target, float speed);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  void DrawAll(DrawLayer& layer) override;

  int ion = 0;
  std::vector<std::shared_ptr<IonChannel>> channels;
  ZelGuiShape* innerSquare = nullptr;
  ZelGuiShape* backSquare = nullptr;
  GuiList images;
  ZelGuiGraphic* openImage = nullptr;
  ZelGuiGraphic* closedImage = nullptr;
  ZelGuiGraphic* lockedImage = nullptr;
  ZelGuiGraphic* disabledImage = nullptr;
  ZelGuiShape* timerPie = nullptr;
  ZelGuiLabel* nameLabel = nullptr;
  float maxUnits = 0;
};

// An ion's row beside the voltage graph: the share dot, a dot per channel
// script and the ion's header, at the height of the ion's reversal potential.
class ChannelRow : public ZelGuiMenubar {
 public:
  ChannelRow();
  ~ChannelRow() override;

  void Init(GuiList* guiList);
  void Setup(int ion);
  void Build(Biobit& biobit, bool editAllowed);
  void ClearItems();
  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  void DrawAll(DrawLayer& layer) override;
  // The dots that show channels.
  std::vector<ChannelDot*> Dots() const;
  ChannelDot* FindDot(const std::string& tag) const;

  int ion = 0;
  std::unique_ptr<ZelGuiShape> bar;
  Biobit* rowBiobit = nullptr;
  ChannelDot* shareDot = nullptr;
  float share = 0;
  int rowWidth = 100;

 private:
  void AddDotTooltipLines(ChannelDot& dot, const Biobit& source);
  std::vector<std::unique_ptr<ZelGuiElement>> owned_;
  std::vector<std::unique_ptr<ZelGuiElement>> retired_;  // cleared items, kept for their tooltips

 public:
  bool HasRetired() const { return !retired_.empty(); }
};

// The two rows, sodium first.
class ChannelRowSection {
 public:
  ChannelRowSection();
  ~ChannelRowSection();

  void Build(ZelGuiElement* graph, GuiList& guiList);
  void BuildRows(Biobit& biobit, bool editAllowed);
  void ClearRows();
  // Highlights and clicks (of the cursor, none: no clicks): a click switches
  // the dot's channels, Shift+click shows its first channel in the panel.
  void Update(Biobit& biobit, ChannelPropertyPanel& channelPanel, const Cursor* cursor);
  int GetMaxRowWidth() const;
  void DrawTooltips(ZelCanvas& canvas);

  std::array<std::unique_ptr<ChannelRow>, 2> rows;

 private:
  std::unique_ptr<ChannelRow> MakeRow(int ion, GuiList* guiList);
  ZelGuiElement* graph_ = nullptr;
  GuiList* guiList_ = nullptr;
};

// The biobit whose channels a tile shows: a mirrored axon tile shows its source's.
const Biobit& ChannelSource(const Biobit& biobit);
// A speed's number text cut to five characters ("0.100" for 0.1).
std::string SpeedText(float speed);
// "%i" of a script hash.
std::string HashTag(int hash);
