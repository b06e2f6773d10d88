/*
 * Puts up the creature chooser and turns its four slots into one result map. Build makes the
 * slots, the shared file window and the confirm question, and has to run before the first Update.
 * Update gives control to one of three: the confirm question if it is up, else the open file
 * window, else the chooser itself. Starting the race and leaving the game both pass through
 * ApplyChoice, which closes the modal with the map before the level or the game window is told.
 */
#include "world/races/ContestantModal.h"

#include "app/Log.h"
#include "gui/modals/ConfirmModal.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"
#include "world/FileWindow.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

namespace {
constexpr int kSlotX = 176, kSlotY = 30, kSlotW = 340;
}  // namespace

// --- ContestantModal ---

ContestantModal::ContestantModal(const SharedObjects& objects) : objects_(objects) {}
ContestantModal::~ContestantModal() = default;

ContestantModal& ContestantModal::Build() {
  AddBackdrop();
  AddPanel();
  title = AddTitle("Choose creatures to race");
  AddTwoButtons("Go!", "Cancel");
  fileWindow = MakeFileWindow();
  for (int i = 0; i < kSlots; ++i) {
    CreatureSelectButton* slot = Add(CreatureSelectButton::Build(kSlotX, kSlotY, kSlotW, nullptr, objects_));
    slot->SetParent(panel, 2, 2, 0);
    slot->centred = true;
    // The offset is mirrored by index: even slots take a negative x, the first two a negative y,
    // and then all four move 20 along y. Slot 0 ends at (-176, -10), slot 3 at (176, 50).
    if (i % 2 == 0) slot->position.x = -slot->position.x;
    if (i / 2 == 0) slot->position.y = -slot->position.y;
    slot->position.y += 20;
    slot->SetFileWindow(fileWindow.get());
    selectButtons[i] = slot;
  }
  confirmModal = std::make_unique<ConfirmModal>();
  confirmModal->Build();
  return *this;
}

int ContestantModal::CountReady() const {
  int count = 0;
  for (const CreatureSelectButton* slot : selectButtons) {
    if (slot == nullptr || slot->chosenName.empty()) continue;
    // One named slot without its creature voids the count: two ready and one waiting give 0, not
    // 2, so Go! stays disabled until the third is there.
    if (!slot->HasCreature()) return 0;
    ++count;
  }
  return count;
}

void ContestantModal::Update(ZelCanvas& canvas) {
  if (confirmModal && confirmModal->active) {
    confirmModal->Update(canvas);
    if (confirmModal->HasResult("exit") && confirmModal->TakeAnswer("exit")) {
      ApplyChoice();
      // The game window's own leave: a design that leaving would lose gets
      // its warning first, as at every other exit.
      if (GameWindow* window = CurrentGameWindow(objects_)) window->Leave();
    }
    return;
  }
  if (fileWindow && fileWindow->open) {
    fileWindow->UpdateInside(canvas);
    return;
  }
  Modal::Update(canvas);
  if (!active) return;
  for (CreatureSelectButton* slot : selectButtons) {
    if (slot != nullptr && slot->Clicked() && slot->OpenFileWindow() != nullptr) return;
  }
  const bool go = CountReady() >= 2;
  if (go) {
    EnableLeftButton();
  } else {
    DisableLeftButton();
  }
  const bool goClicked = leftButton != nullptr && leftButton->Button() && leftButton->Button()->pointer.clicked;
  // The count is tested here as well because Enter does not go through the button, which is
  // disabled below two.
  if (go && (GuiKeyHit("", KeyCode::kEnter) > 0 || goClicked)) {
    ApplyChoice();
    GameWindow* window = CurrentGameWindow(objects_);
    // Runs after ApplyChoice, so the modal is already closed with its choice when the script
    // reacts.
    if (Level* level = window != nullptr ? window->PlayedLevel() : nullptr) level->RunScriptEvent("contestants_chosen");
    return;
  }
  const bool cancelClicked = rightButton != nullptr && rightButton->Button() && rightButton->Button()->pointer.clicked;
  if (GuiKeyHit("", KeyCode::kEscape) > 0 || cancelClicked) {
    Log("asking: Return to the main menu?");
    confirmModal->Ask("Return to the main menu?", "exit", false);
    confirmModal->Open();
  }
}

void ContestantModal::Draw(ZelCanvas& canvas) {
  Modal::Draw(canvas);
  if (active && fileWindow && fileWindow->open) fileWindow->DrawInside(canvas);
  if (confirmModal && confirmModal->active) confirmModal->Draw(canvas);
}

void ContestantModal::ApplyChoice() {
  ModalResult choice;
  // A null slot is written as empty strings rather than skipped, so the map holds all eight keys,
  // contestant0 to contestant3 and their json.
  for (int i = 0; i < kSlots; ++i) {
    const CreatureSelectButton* slot = selectButtons[i];
    const std::string name = slot != nullptr ? slot->chosenName : "";
    const std::string json = slot != nullptr ? slot->GetCreatureJson() : "";
    choice["contestant" + std::to_string(i)] = name;
    choice["contestantjson" + std::to_string(i)] = json;
    Log(" set contestant " + name + " json of len " + std::to_string(json.size()));
  }
  Close(choice);
}
