#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiShape.h"

class ZelGuiLabel;

// "1st" .. "4th".
extern const char* const PlaceNames[4];

// One place of the race results: its place, the contestant's name and
// time in gold ("---" while empty); the winner's row is a gold bar with
// black text.
class ContestantTimeRow : public ZelGuiShape {
 public:
  // An invisible 430-wide row at (0, y) with its three labels, cleared.
  static std::unique_ptr<ContestantTimeRow> Build(int y, int height, GuiList* list);
  void SetPlace(int index);
  void Clear();
  void SetResult(const std::string& name, const std::string& time);

  bool hasResult = false;
  ZelGuiLabel* nameLabel = nullptr;
  ZelGuiLabel* timeLabel = nullptr;
  ZelGuiLabel* placeLabel = nullptr;
};

// The dark table of the four places; results fill them in finishing order.
class ContestantTimeTable : public ZelGuiShape {
 public:
  static constexpr int kWidth = 430;

  // The table of that height with its four rows, all joined to the list.
  static std::unique_ptr<ContestantTimeTable> Build(int height, GuiList* list);
  ContestantTimeRow* AddRow(int index, GuiList* list);
  void ClearRows();
  // The first row without a result gets it; a fifth result is dropped.
  void AddResult(const std::string& name, const std::string& time);

  std::vector<ContestantTimeRow*> rows;  // owned by the table

 private:
  int height_ = 0;
};
