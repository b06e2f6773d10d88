/*
 * Keeps the installed maker in a slot of appState, which must therefore exist before these calls;
 * installing again replaces the maker for windows made later.
 */
#include "world/FileWindow.h"

#include "app/AppState.h"
#include "platform/Fatal.h"

namespace {

struct InstalledFileWindowMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kFileWindowMaker;
  FileWindowMaker make;
};

FileWindowMaker& Maker() { return appState->Owned<InstalledFileWindowMaker>().make; }

}  // namespace

void SetFileWindowMaker(FileWindowMaker maker) { Maker() = std::move(maker); }

bool HasFileWindowMaker() { return static_cast<bool>(Maker()); }

std::unique_ptr<IFileWindow> MakeFileWindow() {
  if (!Maker()) Fatal("ERROR: no file window is installed");
  return Maker()();
}
