#include "brain/CellScriptRunner.h"

namespace {
CellScriptRunner* installed = nullptr;
}

CellScriptRunner* GetCellScriptRunner() { return installed; }
void SetCellScriptRunner(CellScriptRunner* runner) { installed = runner; }
