#include "app/AppState.h"

#include "geometry/SVG.h"
#include "app/SoundAsset.h"

// Never freed: code that runs at exit may still read it.
AppState* StartingAppState() { return new AppState(AppState::Unowned{}); }

AppState* appState = StartingAppState();

AppState::AppState() : replaced_(appState), installed_(true) { appState = this; }

AppState::~AppState() {
  if (installed_ && appState == this) appState = replaced_;
  // Newest first, as members go.
  while (!slots_.empty()) {
    std::shared_ptr<void> last = std::move(slots_.back().value);
    slots_.pop_back();
    last.reset();
  }
}
