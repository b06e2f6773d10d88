/*
 * Asks a yes/no question and turns a click or Escape into a modal result. Build makes the widgets,
 * Ask sets the text, the result key and the Escape answer, and Update watches for input. Answer
 * then closes the modal with one entry, which the asker collects through TakeAnswer. Build comes
 * before Ask, which leaves the text alone when there is no label yet.
 */
#include "gui/modals/ConfirmModal.h"

#include <algorithm>

#include "app/FontNames.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"

namespace {
constexpr int kEscape = KeyCode::kEscape;
constexpr int kInputDelayMs = 300;
constexpr float kQuestionY = -100;
constexpr float kQuestionWidth = 860;  // a longer question wraps
constexpr float kScreenMargin = 80;
}  // namespace

ConfirmModal::ConfirmModal() = default;
ConfirmModal::~ConfirmModal() = default;

ZelGuiShape* ConfirmModal::AddAnswerButton(float x, const std::string& text) {
  ZelGuiShape* shape = Make<ZelGuiShape>();
  shape->Init(0, 0, 250, 100, 0);
  shape->position = {x, -50};
  shape->CentreOnScreen();
  shape->colour = ZelColor(0.25f, 0.25f, 0.25f, 1);
  shape->AddButton(true);
  ZelGuiLabel* label = Make<ZelGuiLabel>();
  label->Init(text, FontName::kBold, 0, 0);
  label->SetParent(shape, 2, 2, 0);
  label->centred = true;
  return shape;
}

void ConfirmModal::Build() {
  AddBackdrop();
  backdrop->colour.alpha = 0.95f;
  question = Make<ZelGuiLabel>();
  question->Init("Are you sure?", FontName::kBold, 0, static_cast<int>(kQuestionY));
  question->centred = true;
  question->centreLines = true;
  question->CentreOnScreen();
  yesButton = AddAnswerButton(-270, "YES");
  noButton = AddAnswerButton(20, "NO");
  inputDelay = NewTimer(kInputDelayMs, false);
}

void ConfirmModal::Ask(const std::string& questionText, const std::string& key, bool escape) {
  if (question) {
    // A screen 800 wide gives 720 and one 1200 wide gives 860. On a screen no wider than the
    // margin, the lower bound of 1 below keeps the wrap width positive.
    const float width = std::min(kQuestionWidth, GuiDeviceSize().x - kScreenMargin);
    question->SetText(questionText, std::max(1, static_cast<int>(width)));
    // Wrapped lines grow upward: the last stays clear of the buttons.
    question->position.y = kQuestionY - (question->size.y - static_cast<float>(question->lineHeight)) / 2;
  }
  answerKey = key;
  escapeAnswer = escape;
  inputDelay.Reset();
}

void ConfirmModal::Answer(bool yes) { Close({{answerKey, yes ? "yes" : "no"}}); }

bool ConfirmModal::TakeAnswer(const std::string& key) {
  // A result under another key is left for its own asker. False can mean either "no" or no answer
  // yet, and a "no" is consumed here just as a "yes" is.
  if (!HasResult(key)) return false;
  std::optional<ModalResult> taken = TakeResult();
  return taken->at(key) == "yes";
}

void ConfirmModal::Update(ZelCanvas& canvas) {
  Modal::Update(canvas);
  if (yesButton) layout_.Note("YES", *yesButton, canvas);
  if (noButton) layout_.Note("NO", *noButton, canvas);
  // Has to run before the return below: otherwise the remaining time would stay above zero and
  // block every answer, Escape included.
  inputDelay.Update();
  if (!active || inputDelay.remaining > 0) return;
  if (yesButton && yesButton->Button() && yesButton->Button()->pointer.released) Answer(true);
  if (noButton && noButton->Button() && noButton->Button()->pointer.released) Answer(false);
  if (GuiKeyHit("", kEscape) > 0) Answer(escapeAnswer);
}
