#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiShape.h"

// The level's objective: one line of gold text in a dark box at the left
// of the screen. It slides in when it gets a text, eases its width to fit
// the text and slides out when the text is emptied.
class LevelObjective : public ZelGuiShape {
 public:
  // A hidden box of 166 x 60 with an empty label, joined to the list.
  static std::unique_ptr<LevelObjective> Build(GuiList* list);
  // An empty text hides the box; any other shows it with the text.
  void SetText(const std::string& text);
  // The shape's update, then the width eases toward the label's + 56.
  void Update(ZelCanvas& canvas) override;
  // Keeps the box's right edge left of screen x `right`: a text too long
  // for one line there is wrapped onto more (a narrow window would cut it
  // off under the menu); one that fits stays on one line.
  void FitLeftOf(float right);
};

// Clock text of a duration: "0:09", "01:05", "59:59", "1:02:05" (seconds
// truncated). A negative duration (a timer that ran out) reads "0:00".
std::string FormatMilliseconds(int32_t milliseconds);
