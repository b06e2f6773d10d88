#pragma once
#include <array>
#include <memory>
#include <string>

#include "gui/EggModal.h"
#include "gui/ZelGuiShape.h"

class ConfirmModal;
class ZelGuiLabel;

// A slot of the race chooser: a button that names the creature chosen for
// it. Until the creature file window exists, a click picks the next
// creature file of "creatures/" (the player's, then the game's, by name),
// ready at once.
class CreatureSelectButton : public ZelGuiShape {
 public:
  // A 340 x 40 button centred at (x, y) with the placeholder text.
  static std::unique_ptr<CreatureSelectButton> Build(int x, int y, int width, GuiList* list);
  bool Clicked() const;
  // Picks the next creature file (the file window's stand-in).
  void OpenFileWindow();
  // Fills the slot with a named creature document.
  void Choose(const std::string& creatureName, const std::string& json);
  // Nothing chosen, or its document still on its way: false.
  bool HasCreature() const { return !name.empty() && ready; }
  // The chosen document's text; empty for an empty slot.
  const std::string& GetCreatureJson() const { return json; }

  std::string name;  // empty while the slot is empty
  std::string json;
  bool ready = false;  // the document is here
};

// "Choose creatures to race": four slots in two rows, Go! (enabled with two
// or more named slots, all of them ready) and Cancel. Go! (or Enter) closes
// it with the result map and tells the level "contestants_chosen"; Cancel
// (or Escape) asks whether to return to the main menu, and yes keeps the
// choice and ends the game.
class ContestantModal : public EggModal {
 public:
  static constexpr int kSlots = 4;

  ContestantModal();
  ~ContestantModal() override;

  ContestantModal& Build();
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  // Closes with "contestant<i>" and "contestantjson<i>" for every slot.
  void ApplyChoice();
  // Named slots, or 0 while one of them waits for its creature.
  int CountReady() const;

  ZelGuiLabel* title = nullptr;
  std::array<CreatureSelectButton*, kSlots> selectButtons{};
  std::unique_ptr<ConfirmModal> confirmModal;
};
