#include "body/CellMaker.h"

namespace {
ICellMaker* installed = nullptr;
}  // namespace

ICellMaker* GetCellMaker() { return installed; }
void SetCellMaker(ICellMaker* maker) { installed = maker; }
