/*
 * Builds the race result table: four stacked rows, each with a place, a name and a time. AddResult
 * fills the first row still without a result and sorts nothing, so results must arrive in
 * finishing order. ClearRows empties the rows for another race while their places stay.
 */
#include "world/RaceResults.h"

#include "app/FontNames.h"
#include "gui/ZelGuiLabel.h"
#include "platform/Numbers.h"

namespace {

constexpr int kResultsGold = 0xE8AB31;
constexpr const char* kFont = FontName::kPixel;

// The row owns the label, while parent only anchors it, so a label can hang on another label, as
// the name does on the place.
ZelGuiLabel* AddLabel(ZelGuiShape& row, ZelGuiElement* parent, int x, int y, int modeX) {
  auto* label = row.Adopt(std::make_unique<ZelGuiLabel>());
  label->Init("", kFont, x, y);
  label->SetParent(parent, modeX, -1, 0);
  label->colour = ZelColor::NewHex(kResultsGold);
  return label;
}

}  // namespace

const char* const PlaceNames[4] = {"1st", "2nd", "3rd", "4th"};

std::unique_ptr<ContestantTimeRow> ContestantTimeRow::Build(int y, int height, GuiList* list) {
  auto row = std::make_unique<ContestantTimeRow>();
  row->Init(0, y, ContestantTimeTable::kWidth, height, 0, list);
  row->colour.alpha = 0;
  // A row 100 high puts its labels at 50 - 18 = 32.
  const int labelY = ToIntChecked(static_cast<float>(height) * 0.5f - 18.0f);
  row->placeLabel = AddLabel(*row, row.get(), 50, labelY, 0);
  row->nameLabel = AddLabel(*row, row->placeLabel, 26, 0, 3);
  row->timeLabel = AddLabel(*row, row.get(), ContestantTimeTable::kWidth - 42, labelY, 0);
  // The labels draw with the row (which is itself invisible).
  for (ZelGuiLabel* label : {row->placeLabel, row->nameLabel, row->timeLabel}) {
    if (list != nullptr) list->push_back(label);
  }
  row->Clear();
  return row;
}

void ContestantTimeRow::SetPlace(int index) {
  if (index < 0 || index >= 4) return;
  placeLabel->SetText(PlaceNames[index]);
  if (index != 0) return;
  // Replaces the whole colour, including the zero alpha from Build, so first place gets black text
  // on a gold row.
  colour = ZelColor::NewHex(kResultsGold);
  for (ZelGuiLabel* label : {placeLabel, nameLabel, timeLabel}) label->colour = ZelColor(0, 0, 0, 1);
}

void ContestantTimeRow::Clear() {
  nameLabel->SetText("---");
  timeLabel->SetText("---");
  hasResult = false;
}

void ContestantTimeRow::SetResult(const std::string& name, const std::string& time) {
  nameLabel->SetText(name);
  timeLabel->SetText(time);
  hasResult = true;
}

std::unique_ptr<ContestantTimeTable> ContestantTimeTable::Build(int height, GuiList* list) {
  auto table = std::make_unique<ContestantTimeTable>();
  table->Init(0, 0, kWidth, height, 0, list);
  table->colour = ZelColor(0, 0, 0, 0.95f);
  // Must be set before the loop, because AddRow derives each row's size and position from it.
  table->height_ = height;
  for (int i = 0; i < 4; ++i) table->AddRow(i, list);
  return table;
}

ContestantTimeRow* ContestantTimeTable::AddRow(int index, GuiList* list) {
  const float h = static_cast<float>(height_);
  // Tops are computed from the index, not by adding up cut heights, so the error does not grow: a
  // height of 402 gives rows 100 high at 0, 100, 201 and 301.
  const int rowHeight = ToIntChecked(h * 0.25f);
  ContestantTimeRow* row =
      Adopt(ContestantTimeRow::Build(ToIntChecked(static_cast<float>(index) * h * 0.25f), rowHeight, list));
  row->SetParent(this, -1, -1, 0);
  row->SetPlace(index);
  rows.push_back(row);
  return row;
}

void ContestantTimeTable::ClearRows() {
  for (ContestantTimeRow* row : rows) row->Clear();
}

// With all four rows taken, a further result is dropped silently.
void ContestantTimeTable::AddResult(const std::string& name, const std::string& time) {
  for (ContestantTimeRow* row : rows) {
    if (!row->hasResult) {
      row->SetResult(name, time);
      return;
    }
  }
}
