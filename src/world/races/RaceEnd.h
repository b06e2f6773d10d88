#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/time/Timer.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"

class ContestantTimeTable;
class ZelGuiLabel;
class ZelGuiShape;
class ZelCanvas;
struct SharedObjects;

// The level-complete screen: a bar along the bottom of the screen with the
// message, the "< back" and "replay?" buttons (level events for the level
// script) and, in a race, the contestants' times. It shows a while after each
// completion and hides at once when the level is no longer complete.
class RaceEnd {
 public:
  static constexpr int kRows = 4;
  static constexpr int kDelayMs = 2700;

  // Its buttons' events go to the level of the game in `objects`.
  explicit RaceEnd(const SharedObjects& objects);
  ~RaceEnd();
  RaceEnd(const RaceEnd&) = delete;
  RaceEnd& operator=(const RaceEnd&) = delete;

  // Makes the bar, its buttons and its message label in the list (the
  // state works without them).
  void Build(GuiList* list);
  // The next button's text ("replay?" at first).
  void SetNextText(const std::string& text);
  // Restarts the delay and sets the message.
  void Show(const std::string& text);
  // Sends the buttons' events while the bar shows, and keeps the pointer
  // over the bar or its table from what lies below; shows the bar once the
  // delay ran.
  void Update(ZelCanvas* canvas = nullptr);
  // Hidden at once; every time row empty again.
  void Hide();
  // An empty message keeps the one the screen has.
  void SetMessage(const std::string& text);
  // Fills the first empty row; a fifth time is dropped.
  void AddContestantTime(const std::string& contestant, float milliseconds);

  std::string message;
  Timer timer;
  bool shown = false;
  int showings = 0;                                  // how often the bar came up
  std::vector<std::pair<std::string, float>> times;  // filled rows, in order

 private:
  // The buttons and the message kept inside a bar of this width.
  void FitToBar(float width);

  std::unique_ptr<ZelGuiShape> bar_;
  std::unique_ptr<ContestantTimeTable> table_;
  ZelGuiShape* back_ = nullptr;
  ZelGuiShape* next_ = nullptr;
  ZelGuiLabel* label_ = nullptr;
  ZelGuiLabel* nextLabel_ = nullptr;
  const SharedObjects& objects_;
  LayoutPrint layout_{"level end"};
};
