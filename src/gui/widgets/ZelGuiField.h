#pragma once
#include <optional>
#include <string>

#include "gui/widgets/ZelGuiShape.h"

class ZelGuiTextBox;

// An editable value: a grey box holding a text box that shows the value
// and its unit. A click starts an edit (the box empties and takes the
// keyboard); Enter, Escape or a click elsewhere commits the typed text,
// optionally clamped as a whole number into `range`. Owners poll `changed`
// and read `valueText`.
class ZelGuiField : public ZelGuiShape {
 public:
  ZelGuiField();
  ~ZelGuiField() override;

  // Position, size, a grey rectangle with a highlighted button, and the
  // centred text box (digits, "-" and "." only with numericOnly). Joins the list.
  ZelGuiField* Build(int x, int y, int w, int h, const std::string& fontName, int maxLength, bool numericOnly,
                     GuiList* list = nullptr);
  // Stores the unit and shows the value with it.
  void SetUnit(const std::string& newUnit);
  // Starts an edit unless one runs: box emptied, keyboard taken, cursor busy.
  void BeginEdit();
  // Commits the typed text unless no edit runs; frees the keyboard.
  void EndEdit();
  // The text (empty: the value before the edit), clamped when ranged,
  // becomes the value; with markChanged `changed` tells whether it differs.
  void CommitValue(std::string text, bool markChanged);

  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  ZelGuiTextBox* textBox = nullptr;  // the editor (owned by the field)
  std::optional<Vector2> range;      // (minimum, maximum) of a whole-number value
  std::string unit;                  // shown after the value
  std::string valueText;             // the committed value
  std::string previousText;          // the value before the current edit
  bool changed = false;              // a commit changed the value this frame
};

// A fixed grid of cells, each a child element placed at its column and row.
class ZelGuiTable : public ZelGuiShape {
 public:
  ZelGuiTable();
  ~ZelGuiTable() override;

  // Position, size, a passive button, and an invisible placeholder in
  // every cell. Joins the list.
  ZelGuiTable* Build(int x, int y, int w, int h, int newColumns, int newRows, GuiList* list = nullptr);
  // Places an element (not owned) into a cell; cells outside the grid are
  // ignored. The table itself ends the game ("ERROR: I'M MY OWN GRANDPA").
  void SetCell(int column, int row, ZelGuiElement* element);
  // The element of a cell, none outside the grid.
  ZelGuiElement* GetCell(int column, int row) const;

  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  int rows = 0;                                    // along y
  int columns = 0;                                 // along x
  std::vector<std::vector<ZelGuiElement*>> cells;  // [column][row]
  Vector2 cellSize;                                // width / columns, height / rows
};
