/*
 * Runs the options dialog between its widgets and the shared settings. Build makes sliders and
 * checkboxes and wraps each in a small adapter, and the rest of the dialog works mostly through
 * those adapters, so other controls can be put in their place. Opening copies the settings into
 * the boxes; each update then polls the controls and stores what changed, while the sliders also
 * follow the stored volumes. Closing saves the settings before the base class finishes the close.
 */
#include "gui/title/OptionsModal.h"

#include <cmath>
#include <string>

#include "app/FontNames.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "platform/Device.h"
#include "platform/data/Numbers.h"

namespace {

// The setting each checkbox stands for, in the boxes' order.
constexpr std::array<const char*, OptionsModal::kBoxCount> kBoxKeys = {"fullscreen", "half_resolution",
                                                                       "enable_shaders", "enable_recorder"};

// The dialog's view of a notched slider.
class SliderControl : public IOptionSlider {
 public:
  explicit SliderControl(ZelGuiSlider* slider) : slider_(slider) {}
  bool SelectionChanged() const override { return slider_->SelectionChanged(); }
  float Value() const override { return slider_->GetValue(); }
  void SetValue(float value) override { slider_->SetValue(value); }
  // A slider that has no button yet counts as not hovered.
  bool Hovered() const override { return slider_->Button() && slider_->Button()->pointer.hover; }
  void SetWheelCycles(bool on) override { slider_->wheelCycles = on; }

 private:
  ZelGuiSlider* slider_;
};

// The dialog's view of a checkbox.
class BoxControl : public IOptionBox {
 public:
  explicit BoxControl(ZelGuiCheckbox* box) : box_(box) {}
  bool Toggled() const override { return box_->toggled; }
  bool Ticked() const override { return box_->checked; }
  void SetTicked(bool ticked) override { box_->checked = ticked; }
  void HideNow() override { box_->HideNow(); }
  void Show() override { box_->SetShown(true); }

 private:
  ZelGuiCheckbox* box_;
};

constexpr int kSliderW = 300;
constexpr int kSliderH = 28;

}  // namespace

// Rounding gives 0, 0.1667, 0.3333, 0.5, 0.6667, 0.8333 and 1.
std::vector<float> VolumeNotches() {
  std::vector<float> out;
  for (int i = 0; i <= 6; ++i) out.push_back(SnapToDecimals(4, static_cast<float>(i) / 6.0f));
  return out;
}

// The strict comparison keeps the earlier notch on a tie: for 0.25 among 0, 0.5 and 1 the
// distances are 0.25, 0.25 and 0.75, so index 0 wins. The first notch is taken whatever its
// distance, so only an empty list gives -1.
int NearestNotch(const std::vector<float>& notches, float value) {
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < notches.size(); ++i) {
    const float d = std::fabs(notches[i] - value);
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

OptionsModal::OptionsModal(const SharedObjects& objects) : objects_(objects) {}
OptionsModal::~OptionsModal() = default;

// The desktop size is taken here once and used later when full screen is toggled; a desktop mode
// changed after Build is not noticed.
void OptionsModal::Build() {
  AddBackdrop();
  AddPanel();
  title = AddTitle("Options");
  desktopSize = Vector2(static_cast<float>(Device::DesktopWidth()), static_cast<float>(Device::DesktopHeight()));

  // Makes one slider and returns its adapter. The adapter is held through a unique_ptr, so the
  // returned pointer stays valid when the vector grows for the next slider.
  auto slider = [this](const char* caption, float y) {
    ZelGuiSlider* s = Make<ZelGuiSlider>();
    s->Init(0, 0, kSliderW, kSliderH);
    s->layerName = "hudmodal";
    s->itemSize = Vector2{kSliderH, kSliderH};
    s->BuildNotches(0, 0.5f, 1, caption, true, true);
    s->SetParent(panel, 3, 2, 0);
    s->position = {-428, y};
    sliderWidgets.push_back(s);
    ownSliders_.push_back(std::make_unique<SliderControl>(s));
    return ownSliders_.back().get();
  };
  IOptionSlider* music = slider("Music", -36);
  IOptionSlider* sound = slider("Sound", 36);

  const std::array<const char*, kBoxCount> captions = {"Fullscreen", "Half-reso (2X zoom)", "Enable shaders (UNSTABLE)",
                                                       "Enable cell recorder"};
  std::array<IOptionBox*, kBoxCount> made{};
  for (size_t i = 0; i < static_cast<size_t>(kBoxCount); ++i) {
    ZelGuiCheckbox* box = Make<ZelGuiCheckbox>();
    box->Init(0, 0);
    box->layerName = "hudmodal";
    box->SetParent(panel, 0, 2, 0);
    // Rows stand 36 apart: the four boxes get y = -72, -36, 0 and 36.
    box->position = {160, -72.0f + 36.0f * static_cast<float>(i)};
    ZelGuiLabel* caption = box->Make<ZelGuiLabel>();
    caption->Init(captions[i], FontName::kSmall, 12, -10);
    box->SetLabel(caption);
    // Beside the box, not over it: the label's top-left follows the anchor.
    caption->SetAnchor(3, 2, 0);
    caption->centred = false;
    caption->position = {12, -10};
    caption->tint = ZelColor(0.9f, 0.9f, 0.9f, 1);
    boxWidgets[i] = box;
    ownBoxes_.push_back(std::make_unique<BoxControl>(box));
    made[i] = ownBoxes_.back().get();
  }
  UseControls(music, sound, made);
  AddOneButton("Close");
}

// Stores bare pointers, so the controls must live as long as the dialog uses them. A null control
// is allowed: the code that reads the controls tests each one first.
void OptionsModal::UseControls(IOptionSlider* music, IOptionSlider* sound,
                               std::array<IOptionBox*, kBoxCount> newBoxes) {
  musicSlider = music;
  soundSlider = sound;
  boxes = newBoxes;
}

// The boxes are set from the settings only here; while the dialog is open the boxes lead and the
// settings follow.
void OptionsModal::OnOpen() {
  EggModal::OnOpen();
  if (!objects_.options) return;
  for (int i = 0; i < kBoxCount; ++i) {
    if (boxes[static_cast<size_t>(i)])
      boxes[static_cast<size_t>(i)]->SetTicked(objects_.options->GetBool(kBoxKeys[static_cast<size_t>(i)]));
  }
  // Fill and border are made fully transparent at each opening, while the caption stays opaque
  // white.
  sliderFill = ZelColor(0, 0, 0, 0);
  sliderBorder = ZelColor(0, 0, 0, 0);
  for (ZelGuiSlider* s : sliderWidgets) {
    s->tint = sliderFill;
    s->border.colour = sliderBorder;
    s->border.width = 0;
    if (s->label) s->label->tint = ZelColor(1, 1, 1, 1);
  }
}

// A new selection has to be stored before the setting is read back; the other way round the old
// volume would replace the user's choice. Reading back on each update also shows a volume changed
// elsewhere. A stored value between two notches only moves the selection to the nearest one; the
// setting itself stays as it was. The caller must have checked that there are settings.
void OptionsModal::FollowVolume(IOptionSlider* slider, const char* key) {
  if (!slider) return;
  if (slider->SelectionChanged()) objects_.options->SetFloat(key, slider->Value(), false);
  slider->SetValue(objects_.options->GetFloat(key));
}

void OptionsModal::Update(ZelCanvas& canvas) {
  EggModal::Update(canvas);
  for (size_t i = 0; i < boxWidgets.size(); ++i) {
    if (boxWidgets[i]) layout_.Note(kBoxKeys[i], *boxWidgets[i], canvas);
  }
  // The code below uses the settings without testing them again, so this check must stay ahead of
  // it.
  if (!active || !objects_.options) return;
  for (IOptionSlider* slider : {musicSlider, soundSlider}) {
    // Only the slider under the pointer listens to the wheel, so one turn does not move both
    // volumes.
    if (slider) slider->SetWheelCycles(slider->Hovered());
  }
  FollowVolume(musicSlider, "volume_music");
  FollowVolume(soundSlider, "volume_sound");

  IOptionBox* fullscreen = boxes[kFullscreen];
  IOptionBox* half = boxes[kHalfResolution];
  // Size and mode are all stored before the single Apply, so the resolution is applied with the
  // complete set of values.
  if (fullscreen && fullscreen->Toggled()) {
    // Both ways the window starts again from the desktop's size.
    objects_.options->SetFloat("resolution_x", desktopSize.x, false);
    objects_.options->SetFloat("resolution_y", desktopSize.y, false);
    objects_.options->SetBool("fullscreen", fullscreen->Ticked(), false);
    objects_.options->Apply("resolution");
  }
  // Done on each update and not just on a toggle, so the half resolution box is also right after
  // opening. Hiding it leaves the stored half_resolution value alone.
  if (fullscreen && half) {
    // Half resolution only means something in full screen.
    if (fullscreen->Ticked()) {
      half->Show();
    } else {
      half->HideNow();
    }
  }
  if (half && half->Toggled()) {
    objects_.options->SetBool("half_resolution", half->Ticked(), false);
    objects_.options->Apply("resolution");
  }
  // Unlike the two screen settings above, shaders and the recorder are stored without an Apply
  // call here.
  if (boxes[kShaders] && boxes[kShaders]->Toggled())
    objects_.options->SetBool("enable_shaders", boxes[kShaders]->Ticked(), false);
  if (boxes[kRecorder] && boxes[kRecorder]->Toggled()) {
    objects_.options->SetBool("enable_recorder", boxes[kRecorder]->Ticked(), false);
  }

  // Comes last, so a change made in this same update is already stored when Close saves.
  if (rightButton && rightButton->Button() && rightButton->Button()->pointer.clicked) Close(ModalResult{});
}

// Saving sits in this override so that a close from elsewhere through the virtual call writes the
// settings too, not just the "Close" button.
void OptionsModal::Close(ModalResult newResult) {
  if (objects_.options) objects_.options->Save();
  EggModal::Close(std::move(newResult));
}
