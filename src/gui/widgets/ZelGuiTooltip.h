#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/widgets/ZelGuiShape.h"

class ZelGuiLabel;

// A dark box of text lines (a bold title, wrapped text) attached to an
// element and placed beside it with a small tail pointing at it. It keeps
// itself on screen by flipping to the element's other side or shifting
// sideways. Its owner sets `shown`; the fade brings it in and out.
class ZelGuiTooltip : public ZelGuiShape {
 public:
  ZelGuiTooltip();
  ~ZelGuiTooltip() override;

  // Attaches to the element, `width` wide, above it, hidden; joins the list.
  ZelGuiTooltip* AttachTo(ZelGuiElement* element, int width, GuiList* list = nullptr);
  void PlaceAbove();
  void PlaceBelow();
  void PlaceLeft();
  void PlaceRight();
  // A centred title line in the title font and colour (grows the width).
  ZelGuiLabel* AddTitle(const std::string& text);
  // A text line wrapped at width - 2 x textInset, in `colour` or white.
  ZelGuiLabel* AddText(const std::string& text, const std::optional<ZelColor>& colour = std::nullopt);
  // Stacks a label (not owned) under the lines; with grow the tooltip widens to fit it.
  void AddLine(ZelGuiLabel* label, bool grow);
  // Parents the label to the tooltip or the previous line and grows the height.
  void LinkLine(ZelGuiLabel* label);
  // Removes every line (the lines it made go with them).
  void ClearLines();
  ZelGuiLabel* GetLine(int index) const;
  ZelGuiLabel* GetFirstLine() const;
  ZelGuiLabel* GetLastLine() const;
  // The first line's text, "" without lines.
  std::string GetTitleText() const;

  bool IsVisible() const override;
  float GetAlpha() const override;
  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  int lineGap = 4;                               // gap between lines; the height before the first line
  ZelColor frameColour{0.75f, 0.75f, 0.75f, 1};  // border and tail outline
  int tailLength = 12;                           // 0 or less: no tail
  int tailGap = 8;                               // tail tip to the element
  std::vector<ZelGuiLabel*> lines;               // top to bottom
  int textInset = 12;                            // side inset of wrapped text; top inset with lineGap
  Vector2 extraOffset;                           // added to the position every update
  bool keepOnScreen = true;                      // flip or shift to stay on screen
  bool disabled = false;                         // never visible
  bool drawTail = true;

 private:
  void Place(int modeX, int modeY);
  void DrawTail(DrawLayer& layer, float a);
  ZelGuiLabel* NewLine();
  std::vector<std::unique_ptr<ZelGuiLabel>> ownedLines_;
};
