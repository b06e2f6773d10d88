/*
 * Lets the player fill race slots with creatures and hands the choice back as the modal's result.
 * A click on a slot steps it to the next creature file and stores name and text in the slot, so
 * closing reads no file again. Once two slots are filled, Go! or Enter closes with the result and
 * runs the level's script event. Cancel or Escape opens a nested question, which takes over
 * updating until it is answered. Build must run before the first update, since it makes the slots
 * and that question.
 */
#include "world/ContestantModal.h"

#include <algorithm>

#include "app/Log.h"
#include "gui/ConfirmModal.h"
#include "gui/GuiInput.h"
#include "gui/ZelGuiButton.h"
#include "gui/ZelGuiGraphic.h"
#include "gui/ZelGuiLabel.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"
#include "world/Level.h"

namespace {

constexpr const char* kPlaceholder = "select creature...";
constexpr int kSlotX = 176, kSlotY = 30, kSlotW = 340, kSlotH = 40;

// Creature names of a "creatures/" folder, by name.
void AddCreatureNames(const std::string& folder, std::vector<std::string>& names) {
  for (const std::string& file : Files::ListFolder(folder)) {
    // A file called just ".json" has 5 characters and is skipped, as it would leave an empty name.
    if (file.size() <= 5 || file.compare(file.size() - 5, 5, ".json") != 0) continue;
    const std::string name = file.substr(0, file.size() - 5);
    // Capitals and "_" fail this name rule, so "MyFish.json" is not offered. A name found in both
    // folders is listed once, at its place from the folder added first.
    if (IsCreatureName(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

}  // namespace

// --- CreatureSelectButton ---

std::unique_ptr<CreatureSelectButton> CreatureSelectButton::Build(int x, int y, int width, GuiList* list) {
  auto slot = std::make_unique<CreatureSelectButton>();
  slot->Init(x, y, width, kSlotH, 0, list);
  slot->colour = ZelColor(0.15f, 0.15f, 0.15f, 1);
  slot->centred = true;
  slot->AddButton(true);
  auto* label = slot->Make<ZelGuiLabel>();
  label->Init(kPlaceholder, "rawengulk", 0, 0);
  label->colour = ZelColor(0.6f, 0.6f, 0.6f, 1);
  slot->SetLabel(label);
  return slot;
}

bool CreatureSelectButton::Clicked() const { return button && button->clicked; }

void CreatureSelectButton::OpenFileWindow() {
  std::vector<std::string> names;
  AddCreatureNames(Files::UserRoot() + "creatures/", names);
  AddCreatureNames(Files::DataRoot() + "creatures/", names);
  if (names.empty()) {
    Log("ERROR: there are no creatures to choose from");
    return;
  }
  auto at = std::find(names.begin(), names.end(), name);
  // An empty slot, or a name no longer listed, starts at the first entry, and the last entry wraps
  // round to it. With "eel" and "ray" listed, clicks give eel, ray, eel.
  const std::string next = at == names.end() || at + 1 == names.end() ? names.front() : *(at + 1);
  const std::string text = ReadCreatureFile(next);
  // The slot is changed only after its text has been read, so a failed read leaves the earlier
  // choice standing.
  if (text.empty()) {
    Log("ERROR: could not read creature '" + next + "'");
    return;
  }
  Choose(next, text);
}

void CreatureSelectButton::Choose(const std::string& creatureName, const std::string& document) {
  name = creatureName;
  json = document;
  ready = true;
  if (label != nullptr) {
    label->SetText(name.empty() ? kPlaceholder : name);
    label->colour = name.empty() ? ZelColor(0.6f, 0.6f, 0.6f, 1) : ZelColor(1, 1, 1, 1);
  }
}

// --- ContestantModal ---

ContestantModal::ContestantModal() = default;
// Defined here, where ConfirmModal is a complete type, because the unique_ptr member must be able
// to delete it.
ContestantModal::~ContestantModal() = default;

ContestantModal& ContestantModal::Build() {
  AddBackdrop();
  AddPanel();
  title = Make<ZelGuiLabel>();
  title->Init("Choose creatures to race", "rawengulkPcs", 0, -80);
  title->colour = ZelColor(1, 1, 1, 1);
  title->SetParent(panel, 2, 2, 0);
  title->centred = true;
  AddTwoButtons("Go!", "Cancel");
  for (int i = 0; i < kSlots; ++i) {
    CreatureSelectButton* slot = Add(CreatureSelectButton::Build(kSlotX, kSlotY, kSlotW, nullptr));
    slot->SetParent(panel, 2, 2, 0);
    slot->centred = true;
    // The slots start at (176, 30) and are mirrored: even indices go left, and 0 and 1 go up.
    // After the shift of 20, slot 0 sits at (-176, -10) and slot 3 at (176, 50).
    if (i % 2 == 0) slot->position.x = -slot->position.x;
    if (i / 2 == 0) slot->position.y = -slot->position.y;
    slot->position.y += 20;
    selectButtons[i] = slot;
  }
  confirmModal = std::make_unique<ConfirmModal>();
  confirmModal->Build();
  return *this;
}

int ContestantModal::CountReady() const {
  int count = 0;
  for (const CreatureSelectButton* slot : selectButtons) {
    if (slot == nullptr || slot->name.empty()) continue;
    // One named slot without its document makes the whole count 0, not one less, so three named
    // slots with one waiting cannot start a race. The same creature in two slots counts twice.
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
      if (GameWindow* window = CurrentGameWindow()) window->ending = true;
    }
    // The chooser gets no update while the question is open, so a key or click meant for the
    // question cannot also work a slot or Go!.
    return;
  }
  Modal::Update(canvas);
  if (!active) return;
  for (CreatureSelectButton* slot : selectButtons) {
    if (slot != nullptr && slot->Clicked()) slot->OpenFileWindow();
  }
  const bool go = CountReady() >= 2;
  if (go) {
    EnableLeftButton();
  } else {
    DisableLeftButton();
  }
  const bool goClicked = leftButton != nullptr && leftButton->button && leftButton->button->clicked;
  // Enter does not go through the button, so disabling the button is not enough and the count is
  // tested here as well.
  if (go && (GuiKeyHit("", KeyCode::kEnter) > 0 || goClicked)) {
    // The choice is closed first, so the result is already handed over when the script event runs.
    ApplyChoice();
    GameWindow* window = CurrentGameWindow();
    if (Level* level = window != nullptr ? window->PlayedLevel() : nullptr) level->RunScriptEvent("contestants_chosen");
    return;
  }
  const bool cancelClicked = rightButton != nullptr && rightButton->button && rightButton->button->clicked;
  if (GuiKeyHit("", KeyCode::kEscape) > 0 || cancelClicked) {
    Log("asking: Return to the main menu?");
    confirmModal->Ask("Return to the main menu?", "exit", false);
    confirmModal->Open();
  }
}

void ContestantModal::Draw(ZelCanvas& canvas) {
  Modal::Draw(canvas);
  if (confirmModal && confirmModal->active) confirmModal->Draw(canvas);
}

void ContestantModal::ApplyChoice() {
  ModalResult choice;
  for (int i = 0; i < kSlots; ++i) {
    const CreatureSelectButton* slot = selectButtons[i];
    const std::string name = slot != nullptr ? slot->name : "";
    const std::string json = slot != nullptr ? slot->GetCreatureJson() : "";
    // Empty slots get both keys too, with empty strings, and the numbers keep their gaps: with
    // slots 0 and 2 filled, "contestant1" is empty and "contestant2" holds the second creature.
    choice["contestant" + std::to_string(i)] = name;
    choice["contestantjson" + std::to_string(i)] = json;
    Log(" set contestant " + name + " json of len " + std::to_string(json.size()));
  }
  Close(choice);
}
