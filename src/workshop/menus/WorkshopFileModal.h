#pragma once
#include <memory>
#include <string>

#include "workshop/WorkshopPanels.h"
#include "world/FileWindow.h"

// The workshop's creature file window: the game's file window (whatever
// MakeFileWindow gives) behind the navigation menu's dialog, its result
// handed on once it closes.
class WorkshopFileModal final : public IFileModal {
 public:
  WorkshopFileModal() : window_(MakeFileWindow()) {}

  IModal* Open(const std::string& folder, const std::string& name, bool loadOnly, const std::string& extension,
               bool) override {
    window_->Open(folder, name, loadOnly, extension, FileListSource::kBoth);
    open = true;
    result.clear();
    return this;
  }
  void TurnToSave() override { window_->TurnToSave(); }
  void Update(IModeCanvas& canvas) override {
    window_->Update(canvas);
    open = window_->open;
    if (open) return;
    result = std::move(window_->result);
    window_->result.clear();
  }
  void Draw(IModeCanvas& canvas) override { window_->Draw(canvas); }

 private:
  std::unique_ptr<IFileWindow> window_;
};
