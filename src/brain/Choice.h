#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Vector3.h"

// One option of a biobit or a synapse that the player can change: a list of
// up to four named variants with one selected, or a number on a range
// (a slider). Stored in creature files under "ops".
class Choice {
 public:
  virtual ~Choice() = default;

  // An independent copy (FromJson of its own ToJson).
  virtual std::shared_ptr<Choice> Clone() const = 0;
  // The option record ("t", "l", then the kind's keys).
  virtual nlohmann::ordered_json ToJson() const = 0;
  // A one-line text for panels and logs.
  virtual std::string Describe() const = 0;
  // Moves the selection or the value to the next (true) or previous one.
  virtual void Step(bool next) = 0;

  int kind = 0;       // 0 slider, 1 variants
  std::string label;  // found by this name, letter case ignored
};

using ChoiceList = std::vector<std::shared_ptr<Choice>>;

// What an option list may hold, from a file or a script: every option is
// walked by each lookup and kept with its creature, and the game's own use a
// few options of labels and names under a dozen letters.
struct ChoiceLimits {
  // Options one biobit or synapse keeps.
  static constexpr size_t kMostOptions = 64;
  // Bytes of one label or variant name: a panel row shows it.
  static constexpr size_t kMostTextBytes = 256;
};

// Whether the label is the name already lower-cased (LowerCase), letter case
// ignored. Adds the code units it compared to *work when given: a caller
// under a budget pays for the walk.
bool LabelIs(const std::string& label, const std::string& lowerName, int64_t* work = nullptr);

// Counts the edits after which a search of an option list by label may find
// another option or none: a biobit's list changed or freed, an option
// labelled anew (labels are set through Setup and SetVariants). While it
// stands, an option found earlier is still what the search would find, so
// a reader may keep it instead of walking the list again.
uint64_t OptionEdits();
void NoteOptionEdit();

// Up to four named variants; an empty name is a free slot.
class ChoiceVariant : public Choice {
 public:
  static constexpr int kSlots = 4;

  // kind 1, label, the four names with single gaps closed up, and the
  // selected slot (kept within 0..3).
  void SetVariants(const std::string& newLabel, std::string a, std::string b, std::string c, std::string d,
                   int selectedIndex);
  // The index of the first empty slot; 4 when none is empty.
  int CountVariants() const;
  // The name in the selected slot.
  std::string GetSelected() const;
  // GetSelected without a copy; good until the variants change.
  std::string_view SelectedName() const;
  // Selects the first slot whose name matches ignoring case; otherwise an
  // ERROR line and no change. Adds the code units compared to *work (LabelIs).
  void Select(const std::string& name, int64_t* work = nullptr);

  std::shared_ptr<Choice> Clone() const override;
  nlohmann::ordered_json ToJson() const override;
  std::string Describe() const override;
  // Wraps around the filled slots; with no variant at all nothing happens.
  void Step(bool next) override;

  // Reads "cur", "v3".."v0" and "l" (see SetVariants).
  static std::shared_ptr<ChoiceVariant> FromJson(const nlohmann::ordered_json& record);

  std::vector<std::string> variants;  // exactly 4 after SetVariants
  int selected = 0;                   // slot index
};

// A number on a range with a middle value.
class ChoiceSlider : public Choice {
 public:
  // The value that keeps the current value in Setup.
  static constexpr float kKeepValue = -255.0f;

  // kind 0, label and range; the value unless it is -255.
  void Setup(const std::string& newLabel, float minimum, float middle, float maximum, float newValue);
  // The value clamped to the range.
  void SetValue(float newValue);
  // The 7 notch values from the minimum through the middle to the maximum,
  // each rounded to 4 decimals.
  std::vector<float> Samples() const;

  std::shared_ptr<Choice> Clone() const override;
  nlohmann::ordered_json ToJson() const override;
  std::string Describe() const override;
  // To the next or previous notch after the one nearest the value, wrapping.
  void Step(bool next) override;

  // Reads "cur", "r2", "r1", "r0" and "l", then Setup.
  static std::shared_ptr<ChoiceSlider> FromJson(const nlohmann::ordered_json& record);

  Vector3 range;       // minimum (x), middle (y), maximum (z)
  float value = 0.0f;  // the current value
};

// The first choice whose label equals the name ignoring case, or none.
// Adds the code units compared to *work (LabelIs).
std::shared_ptr<Choice> FindChoiceByName(const ChoiceList& choices, const std::string& name, int64_t* work = nullptr);

// A clone of every choice in order; an empty list for none.
ChoiceList CopyChoices(const ChoiceList* choices);

// Sets "ops" of the object to the choices' records; an empty list writes nothing.
void ChoicesToJson(nlohmann::ordered_json& object, const ChoiceList& choices);

// The choices of the object's "ops" array in order; records of an unknown
// kind are skipped; no "ops" gives an empty list. Records past
// ChoiceLimits (a text too long, or past the most options) are left out and
// counted in *dropped when given, for the reader to say once.
ChoiceList ChoicesFromJson(const nlohmann::ordered_json& object, size_t* dropped = nullptr);
// Whether an option of that label and variant names fits ChoiceLimits.
bool ChoiceTextsFit(const std::string& label, const std::vector<std::string>& names);

// A slider for "t" 0, variants for "t" 1, none otherwise.
std::shared_ptr<Choice> ChoiceFromJson(const nlohmann::ordered_json& record);
