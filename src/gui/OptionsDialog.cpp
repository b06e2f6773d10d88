/*
 * Runs the options window: two volume controls, four boxes and a Close button. Build makes
 * clickable labels behind the control interfaces, and UseControls tells the modal which controls
 * to work with. Opening copies the options into the boxes, each Update writes clicks back into the
 * options, and closing saves them.
 */
#include "gui/OptionsDialog.h"

#include <cmath>
#include <string>

#include "app/Options.h"
#include "gui/GuiFrame.h"
#include "gui/ZelGuiButton.h"
#include "gui/ZelGuiLabel.h"
#include "gui/ZelGuiShape.h"
#include "platform/Device.h"

namespace {

// Until the notched slider and the checkbox widgets join the toolkit, the
// dialog's controls are labels: a click on a volume steps to the next notch
// (wrapping), a click on a box flips it.
class LabelSlider : public IOptionSlider {
 public:
  LabelSlider(ZelGuiLabel* label, std::string caption) : label_(label), caption_(std::move(caption)) {}
  bool SelectionChanged() const override { return changed_; }
  // Before a first selection the index is -1, which must not reach the vector.
  float Value() const override { return selected_ < 0 ? 0.0f : notches_[static_cast<size_t>(selected_)]; }
  void SetValue(float value) override { Select(NearestNotch(notches_, value)); }
  bool Hovered() const override { return label_->button && label_->button->hover; }
  void SetWheelCycles(bool) override {}
  // Reads this update's click.
  void Poll() {
    // Cleared on each poll, so a click counts for one update only.
    changed_ = false;
    if (label_->button && label_->button->clicked) {
      // Wraps after the last of the seven notches: (6 + 1) % 7 = 0. An unset index of -1 also
      // leads to notch 0.
      Select((selected_ + 1) % static_cast<int>(notches_.size()));
      changed_ = true;
    }
  }

 private:
  void Select(int index) {
    // Has to be set before the caption is built, because Value() reads it. Notch 1 holds 0.1667
    // and shows as 17%.
    selected_ = index;
    label_->SetText(caption_ + ": " + std::to_string(static_cast<int>(std::lround(Value() * 100))) + "%");
  }
  ZelGuiLabel* label_;
  std::string caption_;
  std::vector<float> notches_ = VolumeNotches();
  int selected_ = -1;
  bool changed_ = false;
};

class LabelBox : public IOptionBox {
 public:
  LabelBox(ZelGuiLabel* label, std::string caption) : label_(label), caption_(std::move(caption)) {}
  bool Toggled() const override { return toggled_; }
  bool Ticked() const override { return ticked_; }
  void SetTicked(bool ticked) override {
    ticked_ = ticked;
    label_->SetText((ticked ? "[x] " : "[ ] ") + caption_);
  }
  void HideNow() override { label_->HideNow(); }
  void Poll() {
    toggled_ = false;
    // The visibility test matters for the half-resolution box, which Update hides while fullscreen
    // is off.
    if (label_->IsVisible() && label_->button && label_->button->clicked) {
      SetTicked(!ticked_);
      toggled_ = true;
    }
  }

 private:
  ZelGuiLabel* label_;
  std::string caption_;
  bool ticked_ = false;
  bool toggled_ = false;
};

}  // namespace

std::vector<float> VolumeNotches() {
  std::vector<float> out;
  // Seven steps from 0 to 1, rounded to four decimals: i = 1 gives 0.1667, i = 3 gives 0.5.
  for (int i = 0; i <= 6; ++i) out.push_back(std::round(static_cast<float>(i) / 6.0f * 10000.0f) / 10000.0f);
  return out;
}

// Gives -1 for an empty list, and the earlier notch on a tie. With the volume notches, 0.4 is
// 0.0667 from 0.3333 and 0.1 from 0.5, so the result is index 2.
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

OptionsModal::OptionsModal() = default;
OptionsModal::~OptionsModal() = default;

void OptionsModal::Build() {
  AddBackdrop();
  AddPanel();
  // Measured once here; a fullscreen toggle in Update writes this stored size.
  desktopSize = Vector2(static_cast<float>(Device::DesktopWidth()), static_cast<float>(Device::DesktopHeight()));

  auto label = [this](const std::string& text, float x, float y) {
    ZelGuiLabel* l = Make<ZelGuiLabel>();
    l->Init(text, "rawengulk", static_cast<int>(x), static_cast<int>(y));
    l->centred = true;
    l->layerName = "hudmodal";
    l->SetAnchor(6, 6, 0);
    l->AddButton(true);
    l->button->InitDefaultSounds();
    return l;
  };
  auto music = std::make_unique<LabelSlider>(label("Music", -180, -36), "Music");
  auto sound = std::make_unique<LabelSlider>(label("Sound", -180, 36), "Sound");
  const std::array<const char*, kBoxCount> captions = {"Fullscreen", "Half-reso (2X zoom)",
                                                       "Enable shaders (UNSTABLE)", "Enable cell recorder"};
  std::array<IOptionBox*, kBoxCount> made{};
  for (int i = 0; i < kBoxCount; ++i) {
    // Rows are 36 apart from -72 on, so the four boxes stand at y = -72, -36, 0 and 36.
    auto box = std::make_unique<LabelBox>(label(captions[static_cast<size_t>(i)], 160, -72.0f + 36.0f * static_cast<float>(i)),
                                          captions[static_cast<size_t>(i)]);
    made[static_cast<size_t>(i)] = box.get();
    ownBoxes_.push_back(std::move(box));
  }
  // Must come before the moves below, after which music.get() and sound.get() would return null.
  UseControls(music.get(), sound.get(), made);
  ownSliders_.push_back(std::move(music));
  ownSliders_.push_back(std::move(sound));
  AddOneButton("Close");
}

// Takes no ownership, so the controls must live as long as the modal uses them. Null entries are
// allowed, as each use checks for them.
void OptionsModal::UseControls(IOptionSlider* music, IOptionSlider* sound, std::array<IOptionBox*, kBoxCount> newBoxes) {
  musicSlider = music;
  soundSlider = sound;
  boxes = newBoxes;
}

void OptionsModal::OnOpen() {
  EggModal::OnOpen();
  if (!options) return;
  // The order must match the captions in Build, since both are indexed by the same box number.
  static constexpr std::array<const char*, kBoxCount> kKeys = {"fullscreen", "half_resolution", "enable_shaders",
                                                                "enable_recorder"};
  for (int i = 0; i < kBoxCount; ++i) {
    if (boxes[static_cast<size_t>(i)]) boxes[static_cast<size_t>(i)]->SetTicked(options->GetBool(kKeys[static_cast<size_t>(i)]));
  }
}

void OptionsModal::FollowVolume(IOptionSlider* slider, const char* key) {
  if (!slider) return;
  // A click is stored before the option is read back; the other way round, the old value would
  // overwrite it. Reading back on each update also lets the slider follow changes made elsewhere.
  // The caller must have checked options.
  if (slider->SelectionChanged()) options->SetFloat(key, slider->Value(), false);
  slider->SetValue(options->GetFloat(key));
}

void OptionsModal::Update(ZelCanvas& canvas) {
  EggModal::Update(canvas);
  if (!active || !options) return;
  // Polling comes first so that the code below sees this update's clicks. The casts rely on both
  // lists holding only the types that Build puts there.
  for (auto& own : ownSliders_) static_cast<LabelSlider*>(own.get())->Poll();
  for (auto& own : ownBoxes_) static_cast<LabelBox*>(own.get())->Poll();

  for (IOptionSlider* slider : {musicSlider, soundSlider}) {
    if (slider) slider->SetWheelCycles(slider->Hovered());
  }
  FollowVolume(musicSlider, "volume_music");
  FollowVolume(soundSlider, "volume_sound");

  IOptionBox* fullscreen = boxes[kFullscreen];
  IOptionBox* half = boxes[kHalfResolution];
  if (fullscreen && fullscreen->Toggled()) {
    // Both ways the window starts again from the desktop's size.
    options->SetFloat("resolution_x", desktopSize.x, false);
    options->SetFloat("resolution_y", desktopSize.y, false);
    options->SetBool("fullscreen", fullscreen->Ticked(), false);
    // Comes after all three values are stored, so that size and mode are applied together.
    options->Apply("resolution");
  }
  // Tested on each update and not just on a toggle, so the box is also hidden when the dialog
  // opens with fullscreen off.
  if (fullscreen && half && !fullscreen->Ticked()) half->HideNow();
  if (half && half->Toggled()) {
    options->SetBool("half_resolution", half->Ticked(), false);
    options->Apply("resolution");
  }
  // Only stores the setting; a ModeShaderManager reading these options follows at its next
  // UpdateEnabled.
  if (boxes[kShaders] && boxes[kShaders]->Toggled()) options->SetBool("enable_shaders", boxes[kShaders]->Ticked(), false);
  if (boxes[kRecorder] && boxes[kRecorder]->Toggled()) {
    options->SetBool("enable_recorder", boxes[kRecorder]->Ticked(), false);
  }

  if (rightButton && rightButton->button && rightButton->button->clicked) Close(ModalResult{});
}

void OptionsModal::Close(ModalResult newResult) {
  // Update changes options without calling Save, so closing through here is what saves them.
  if (options) options->Save();
  EggModal::Close(std::move(newResult));
}
