#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/sound/Music.h"
#include "app/time/PulseTimers.h"
#include "app/SharedSlot.h"
#include "geometry/ZelColor.h"

class SVG;
struct SoundAsset;

// The values the whole game shares: set by the start-up and the settings,
// read by the shell, the GUI and the creatures' drawing. The application
// owns one and makes it `appState` while it lives; a test or tool that sets
// these values owns its own the same way, so nothing outlives its owner.
// While no one owns one, `appState` holds the starting values below.
class AppState {
 public:
  // Becomes appState; when it goes, the one it replaced is appState again.
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Updates per second; set whenever the "framerate" setting is applied.
  int framerate = 60;

  // Folder of the bitmap fonts ("gfx/fonts/" from start-up on).
  std::string fontFolder;

  // Draw layer of tooltips ("tooltips" from start-up on).
  std::string tooltipLayerName;

  // Sound group in which GUI buttons play ("buttons" once start-up loads them).
  std::string buttonSoundGroup;

  // The GUI buttons' default hover and select sounds; none until start-up
  // loads them.
  std::shared_ptr<SoundAsset> buttonHoverSound;
  std::shared_ptr<SoundAsset> buttonSelectSound;

  // The slider's drawings (empty track, filled track, end cap); none until
  // start-up loads them.
  std::shared_ptr<SVG> sliderEmptySvg;
  std::shared_ptr<SVG> sliderFillSvg;
  std::shared_ptr<SVG> sliderEndSvg;

  // Accent of the workshop's menus (opaque); pink while trans_pride is applied.
  ZelColor accentColor = ZelColor::NewHex(0xCD3B2F);

  // Accent of the workshop's panels and the neuron recorder; pink likewise.
  ZelColor accentShade{0.65f, 0.18f, 0.18f};

  // The shared pulses and blink (made by the start-up).
  PulseTimers pulses;

  // The music playing and the change waiting.
  MusicState music;

  // What one module keeps for the whole game (its caches and tables, a fake
  // a test installed) in its slot T::kSlot, made on first use and freed
  // with this AppState.
  template <class T>
  T& Owned();

 private:
  // The state in each slot, and the type that made it (SlotKey<T>'s
  // address): a second type naming a taken slot is a fault.
  template <class T>
  struct SlotKey {
    static char key;
  };
  struct Slot {
    const void* key = nullptr;
    std::shared_ptr<void> value;
  };
  Slot slots_[static_cast<int>(SharedSlot::kCount)];
  std::vector<int> madeInOrder_;  // slot numbers, oldest first
  [[noreturn]] static void SlotTakenTwice(SharedSlot slot);

  struct Unowned {};
  explicit AppState(Unowned) {}
  friend AppState* StartingAppState();

  AppState* replaced_ = nullptr;
  bool installed_ = false;
};

// The state of the application that owns one now, else the starting values.
extern AppState* appState;

// What a drawing that pulses or blinks reads: the shared pulses of the
// AppState in force, read when used (a test may hand another's).
struct PulseReads {
  AppState* const& state = appState;
  const PulseTimers& Pulses() const { return state->pulses; }
};

template <class T>
char AppState::SlotKey<T>::key = 0;

template <class T>
T& AppState::Owned() {
  constexpr int index = static_cast<int>(T::kSlot);
  static_assert(index >= 0 && index < static_cast<int>(SharedSlot::kCount), "a slot of the list");
  Slot& slot = slots_[index];
  const void* key = &SlotKey<T>::key;
  if (slot.key != key) {
    if (slot.key != nullptr) SlotTakenTwice(T::kSlot);
    std::shared_ptr<T> made = std::make_shared<T>();  // may fill other slots first
    slot.key = key;
    slot.value = std::move(made);
    madeInOrder_.push_back(index);
  }
  return *static_cast<T*>(slot.value.get());
}

// An object the current AppState owns in slot kSlotName and a global pointer
// names while it lives: `Set` names it, `Clear` drops the name and frees
// it, and when it goes with its AppState the name is cleared if it still
// names it.
template <class T, T** kName, SharedSlot kSlotName>
class OwnedAndNamed {
 public:
  static constexpr SharedSlot kSlot = kSlotName;

  OwnedAndNamed() = default;
  OwnedAndNamed(const OwnedAndNamed&) = delete;
  OwnedAndNamed& operator=(const OwnedAndNamed&) = delete;
  ~OwnedAndNamed() {
    if (*kName == object_.get()) *kName = nullptr;
  }

  void Set(std::unique_ptr<T> made) {
    Clear();
    object_ = std::move(made);
    *kName = object_.get();
  }
  void Clear() {
    *kName = nullptr;
    object_.reset();
  }

 private:
  std::unique_ptr<T> object_;
};

// The trans_pride colours as 24-bit values (red in the high byte).
inline constexpr uint32_t pridePink = 0xF7A8B8;
inline constexpr uint32_t prideBlue = 0x55CDFC;
inline constexpr uint32_t prideWhite = 0xFFFFFF;
