/*
 * Runs the life of a dialog: Open forgets the old result and activates it, Update and Draw work
 * only while it is active, and Close stores the answer and clears the input. The answer outlives
 * the closing, so the opener can poll it afterwards and collect it once with TakeResult.
 */
#include "gui/modals/Modal.h"

#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiShape.h"

Modal::Modal() = default;
Modal::~Modal() = default;

void Modal::AddBackdrop() {
  ZelGuiShape* shape = Make<ZelGuiShape>();
  shape->Init(0, 0, 3000, 3000, 0);
  backdrop = shape;
  shape->colour = ZelColor(0, 0, 0, 0.85f);
  shape->centred = true;
  shape->CentreOnScreen();
  shape->size = GuiDeviceSize();
}

void Modal::Open() {
  active = true;
  result.reset();
  if (backdrop) backdrop->SetShown(true);
  OnOpen();
}

void Modal::OnOpen() {}

void Modal::Update(ZelCanvas& canvas) {
  if (!active) return;
  if (backdrop) backdrop->size = GuiDeviceSize();
  UpdateGuiList(canvas, elements);
}

void Modal::Draw(ZelCanvas& canvas) {
  if (!active) return;
  DrawLayer* layer = canvas.FindLayer("hudmodal");
  if (layer == nullptr) return;
  for (size_t i = 0; i < elements.size(); ++i) elements[i]->DrawAll(*layer);
}

void Modal::Close(ModalResult newResult) {
  active = false;
  result = std::move(newResult);
  if (backdrop) backdrop->SetShown(false);
  GuiResetInput();
}

bool Modal::HasResult(const std::string& key) const { return result && result->count(key) > 0; }

std::optional<ModalResult> Modal::TakeResult() {
  std::optional<ModalResult> taken = std::move(result);
  // A moved-from optional still holds a value, so without this reset HasResultMap would stay true.
  result.reset();
  return taken;
}
