/*
 * Keeps the installed runner as a plain pointer in a slot of the app state, so appState must be
 * set before either accessor is called.
 */
#include "brain/CellScriptRunner.h"

#include "app/AppState.h"

namespace {
struct InstalledCellRunner {
  static constexpr SharedSlot kSlot = SharedSlot::kCellRunner;
  CellScriptRunner* runner = nullptr;
};
}  // namespace

void CellScriptRunner::ApplyByName(Biobit&, const std::string&) {}

CellScriptRunner* GetCellScriptRunner() { return appState->Owned<InstalledCellRunner>().runner; }
void SetCellScriptRunner(CellScriptRunner* runner) { appState->Owned<InstalledCellRunner>().runner = runner; }
