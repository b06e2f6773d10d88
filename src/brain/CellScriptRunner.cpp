#include "brain/CellScriptRunner.h"

namespace {
CellScriptRunner* installed = nullptr;
}

void CellScriptRunner::ApplyByName(Biobit&, const std::string&) {}

CellScriptRunner* GetCellScriptRunner() { return installed; }
void SetCellScriptRunner(CellScriptRunner* runner) { installed = runner; }
