#include "world/FileWindow.h"

#include "app/AppState.h"
#include "app/Log.h"

namespace {

// Until the real window exists: opening it answers nothing, so callers go on.
class NullFileWindow final : public IFileWindow {
 public:
  void Open(const std::string& folder, const std::string&, bool, const std::string& extension,
            FileListSource) override {
    Log("opening file window for folder '" + folder + "' and extension '" + extension + "'");
    open = true;
    result.clear();
  }
  void SetNameRules(const std::string&, int) override {}
  void Update(IModeCanvas&) override { Close({}); }
  void Draw(IModeCanvas&) override {}
  void UpdateInside(ZelCanvas&) override { Close({}); }
  void DrawInside(ZelCanvas&) override {}
};

struct InstalledFileWindowMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kFileWindowMaker;
  FileWindowMaker make;
};

FileWindowMaker& Maker() { return appState->Owned<InstalledFileWindowMaker>().make; }

}  // namespace

void SetFileWindowMaker(FileWindowMaker maker) { Maker() = std::move(maker); }

bool HasFileWindowMaker() { return static_cast<bool>(Maker()); }

std::unique_ptr<IFileWindow> MakeFileWindow() {
  if (Maker()) {
    if (std::unique_ptr<IFileWindow> window = Maker()()) return window;
  }
  return std::make_unique<NullFileWindow>();
}
