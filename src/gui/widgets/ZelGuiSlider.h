#pragma once
#include <string>
#include <vector>

#include "app/AppState.h"
#include "gui/widgets/ZelGuiMenubar.h"

class SVG;
class ZelGuiSVG;

// What a slider draws its track and end caps with: the drawings start-up
// loads into the AppState in force, read when the art is built.
struct SliderArtReads {
  AppState* const& state = appState;
  const SVG* Empty() const { return state->sliderEmptySvg.get(); }
  const SVG* Fill() const { return state->sliderFillSvg.get(); }
  const SVG* End() const { return state->sliderEndSvg.get(); }
};

// A slider of discrete notches in a row or a column: a menubar whose items
// are invisible round notches, each carrying one value; the selected notch
// is the value. Over the items it draws a track of SVG pieces, a dot per
// notch (filled up to the value, the selected one white), two end caps and
// an optional caption. Dragging across the notches and the wheel (while
// hovered) move it. Owners poll `selectionChanged` and read GetValue.
class ZelGuiSlider : public ZelGuiMenubar {
 public:
  explicit ZelGuiSlider(SliderArtReads reads = {});
  ~ZelGuiSlider() override;

  // The menubar's Init, then the slider's look: a black body (alpha 0.9),
  // no highlight box on the selected notch, round item highlights, a
  // 95-pixel tooltip and a silent, unhighlighted own button.
  ZelGuiSlider* Init(int x, int y, int w, int h, GuiList* list = nullptr);
  // Seven notches from low through middle to high (low itself only with
  // includeLow), each rounded to 4 decimals, then BuildArt.
  void BuildNotches(float low, float middle, float high, const std::string& captionText, bool horizontal,
                    bool includeLow);
  // One notch per value, the caption and the art; the middle notch selected.
  // A caption ending in "%" shows percent notch texts. Call once.
  void BuildArt(const std::vector<float>& values, std::string captionText, bool horizontal);

  // The selected notch's value, 0 when none is selected.
  float GetValue() const;
  // Selects the notch equal to the value, else the nearest one (the
  // earliest on a tie). Nothing when none is selected or the value is
  // already the selected one's.
  void SetValue(float value);
  // Selects the notch at that fraction (clamped to 0..1) of the length.
  void SetFraction(float fraction);
  // Next notch for delta > 0, previous for delta < 0; false at the ends.
  bool CycleSelection(int delta) override;
  // Index of the selected notch, -1 for none.
  int SelectedNotch() const;

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  bool percentLabels = false;            // notch texts are percentages
  bool showLabel = true;                 // a caption label is made for a non-empty caption
  std::vector<ZelGuiElement*> notchArt;  // per notch: two dots, then (from the second) two track pieces
  std::vector<ZelGuiShape*> notchItems;  // the notch items in value order
  std::vector<float> notchValues;        // the value of each notch
  std::vector<ZelGuiSVG*> endCaps;       // far cap, near cap

 private:
  // A track piece or end cap from a drawing's first sprite; none without one.
  ZelGuiSVG* MakeArtPiece(const SVG* drawing);

  SliderArtReads reads_;
};
