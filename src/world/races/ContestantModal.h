#pragma once
#include <array>
#include <memory>
#include <string>

#include "gui/modals/EggModal.h"
#include "world/CreatureSelectButton.h"

class ConfirmModal;
class IFileWindow;
class ZelGuiLabel;

// "Choose creatures to race": four slots in two rows, Go! (enabled with two
// or more named slots, all of them ready) and Cancel. Go! (or Enter) closes
// it with the result map and tells the level "contestants_chosen"; Cancel
// (or Escape) asks whether to return to the main menu, and yes keeps the
// choice and leaves the game (warning first of a design never saved). The slots share one creature file window, which
// the chooser updates and draws over itself while it is open.
class ContestantModal : public EggModal {
 public:
  static constexpr int kSlots = 4;

  // Its slots and its end read the game's shared objects it is handed.
  explicit ContestantModal(const SharedObjects& objects);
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
  std::unique_ptr<IFileWindow> fileWindow;

 private:
  const SharedObjects& objects_;
};
