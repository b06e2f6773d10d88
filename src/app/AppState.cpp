#include "app/AppState.h"

#include "geometry/SVG.h"
#include "app/SoundAsset.h"
#include "platform/Fatal.h"

// Never freed: code that runs at exit may still read it.
AppState* StartingAppState() { return new AppState(AppState::Unowned{}); }

AppState* appState = StartingAppState();

AppState::AppState() : replaced_(appState), installed_(true) { appState = this; }

AppState::~AppState() {
  if (installed_ && appState == this) appState = replaced_;
  // Newest first, as members go.
  while (!madeInOrder_.empty()) {
    Slot& slot = slots_[madeInOrder_.back()];
    madeInOrder_.pop_back();
    std::shared_ptr<void> last = std::move(slot.value);
    slot.key = nullptr;
    last.reset();
  }
}

void AppState::SlotTakenTwice(SharedSlot slot) {
  Fatal("ERROR: two kinds of state claim shared slot " + std::to_string(static_cast<int>(slot)));
}
