/*
 * Keeps a plain, non-owning pointer to the cell maker in an appState slot, null until one is set.
 */
#include "body/CellMaker.h"

#include "app/AppState.h"

namespace {
struct InstalledCellMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kCellMaker;
  ICellMaker* maker = nullptr;
};
}  // namespace

ICellMaker* GetCellMaker() { return appState->Owned<InstalledCellMaker>().maker; }
void SetCellMaker(ICellMaker* maker) { appState->Owned<InstalledCellMaker>().maker = maker; }
