/*
 * Passes the modes' calls to an inner confirm dialog; after those that update, open, close or take
 * an answer, Mirror copies the dialog's state to the fields the modes read.
 */
#include "gui/modals/ShellConfirmModal.h"

#include "gui/ModeCanvasOverZel.h"

ShellConfirmModal::ShellConfirmModal() { modal_.Build(); }

void ShellConfirmModal::Mirror() {
  open = modal_.active;
  // No result and an empty result look alike here: both become an empty map.
  result = modal_.result.value_or(ModalResult{});
}

void ShellConfirmModal::Update(IModeCanvas& canvas) {
  if (ZelCanvas* zel = ZelCanvasOf(canvas)) modal_.Update(*zel);
  Mirror();
}

void ShellConfirmModal::OnOpen() {
  modal_.Open();
  Mirror();
}

void ShellConfirmModal::Draw(IModeCanvas& canvas) {
  if (ZelCanvas* zel = ZelCanvasOf(canvas)) modal_.Draw(*zel);
}

void ShellConfirmModal::Close(std::map<std::string, std::string> answer) {
  modal_.Close(std::move(answer));
  Mirror();
}

void ShellConfirmModal::Ask(const std::string& question, const std::string& key) { modal_.Ask(question, key, false); }

bool ShellConfirmModal::TakeAnswer(const std::string& key) {
  bool yes = modal_.TakeAnswer(key);
  Mirror();
  return yes;
}
