/*
 * Forwards a game mode's modal calls to a toolkit dialog and copies back whether it is still
 * active.
 */
#include "gui/modals/ModalOnMode.h"

#include "gui/modals/Modal.h"
#include "gui/ModeCanvasOverZel.h"

void ModalOnMode::Update(IModeCanvas& canvas) {
  modal_.Update(ZelCanvasOrSpare(canvas));
  open = modal_.active;
}

void ModalOnMode::OnOpen() { modal_.Open(); }

void ModalOnMode::Draw(IModeCanvas& canvas) { modal_.Draw(ZelCanvasOrSpare(canvas)); }

void ModalOnMode::Close(std::map<std::string, std::string> answer) {
  // A dialog that has closed itself keeps its own result.
  if (modal_.active) modal_.Close(answer);
  IModal::Close(std::move(answer));
}
