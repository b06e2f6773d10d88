#pragma once
#include <array>
#include <memory>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"
#include "gui/LayoutPrint.h"
#include "gui/modals/EggModal.h"

struct SharedObjects;
class ZelGuiCheckbox;
class ZelGuiSlider;

// What the options dialog reads and sets of a notched volume slider.
class IOptionSlider {
 public:
  virtual ~IOptionSlider() = default;
  // The selection changed in this update.
  virtual bool SelectionChanged() const = 0;
  // The selected notch's value, 0 when none is selected.
  virtual float Value() const = 0;
  // Selects the notch nearest the value.
  virtual void SetValue(float value) = 0;
  // The pointer is over the slider (the wheel then moves it).
  virtual bool Hovered() const = 0;
  virtual void SetWheelCycles(bool on) = 0;
};

// What the options dialog reads and sets of a checkbox.
class IOptionBox {
 public:
  virtual ~IOptionBox() = default;
  // A click flipped it in this update.
  virtual bool Toggled() const = 0;
  virtual bool Ticked() const = 0;
  virtual void SetTicked(bool ticked) = 0;
  // Hidden at once and not clickable.
  virtual void HideNow() = 0;
  // Shown again (fading in).
  virtual void Show() = 0;
};

// The seven values of a volume slider: 0 to 1 in sixths, to 4 decimals.
std::vector<float> VolumeNotches();
// Index of the notch nearest the value (the earliest on a tie); -1 for none.
int NearestNotch(const std::vector<float>& notches, float value);

// The options dialog: music and sound volumes, full screen, half resolution,
// shaders and the cell recorder. Every change is stored in the settings and
// applied at once; the settings file is written only when the dialog
// closes, by its "Close" button or any other close.
class OptionsModal : public EggModal {
 public:
  enum Box { kFullscreen, kHalfResolution, kShaders, kRecorder, kBoxCount };

  // Works on the settings of `objects`, those of the moment (none: the
  // dialog does nothing).
  explicit OptionsModal(const SharedObjects& objects);
  ~OptionsModal() override;

  // Backdrop, panel, the controls and the "Close" button.
  void Build();
  // The controls the dialog works with (Build makes adapters over its own
  // widgets; tests may give fakes). Not owned.
  void UseControls(IOptionSlider* music, IOptionSlider* sound, std::array<IOptionBox*, kBoxCount> boxes);

  void OnOpen() override;
  void Update(ZelCanvas& canvas) override;
  void Close(ModalResult newResult) override;

  ZelGuiLabel* title = nullptr;                         // "Options", in the band along the panel's top
  Vector2 desktopSize;                                  // the desktop mode's size, taken by Build
  IOptionSlider* musicSlider = nullptr;                 // "Music"
  IOptionSlider* soundSlider = nullptr;                 // "Sound"
  std::array<IOptionBox*, kBoxCount> boxes{};           // the four checkboxes
  std::vector<ZelGuiSlider*> sliderWidgets;             // the "Music" and "Sound" widgets Build made
  std::array<ZelGuiCheckbox*, kBoxCount> boxWidgets{};  // the checkbox widgets Build made
  ZelColor sliderFill;                                  // slider tint, made on opening
  ZelColor sliderBorder;                                // slider border colour, made on opening

 private:
  void FollowVolume(IOptionSlider* slider, const char* key);
  const SharedObjects& objects_;
  std::vector<std::unique_ptr<IOptionSlider>> ownSliders_;
  std::vector<std::unique_ptr<IOptionBox>> ownBoxes_;
  LayoutPrint layout_{"options"};
};
