#pragma once
#include <string>

#include "app/time/Timer.h"
#include "gui/LayoutPrint.h"
#include "gui/modals/Modal.h"

class ZelGuiLabel;
class ZelGuiShape;

// The yes/no question ("Are you sure?" with "YES" and "NO"). Answers close
// it with one entry: the asker's key -> "yes" or "no". Clicks count only
// 300 ms after the question was asked; Escape gives the asker's chosen answer.
class ConfirmModal : public Modal {
 public:
  ConfirmModal();
  ~ConfirmModal() override;

  // Backdrop, question, both buttons with their labels, the input delay.
  void Build();
  // The question, the key its answer comes under, the Escape answer; the
  // delay starts again. The game mode opens the modal.
  void Ask(const std::string& questionText, const std::string& key, bool escape);
  void Answer(bool yes);
  // The answer under that key (taking the result), false otherwise.
  bool TakeAnswer(const std::string& key);

  void Update(ZelCanvas& canvas) override;

  ZelGuiLabel* question = nullptr;
  ZelGuiShape* yesButton = nullptr;
  ZelGuiShape* noButton = nullptr;
  Timer inputDelay;
  std::string answerKey;
  bool escapeAnswer = false;

 private:
  ZelGuiShape* AddAnswerButton(float x, const std::string& text);

  LayoutPrint layout_{"confirm"};
};
