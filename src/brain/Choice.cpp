/*
 * Implements the two kinds of option, named variants and a slider on a range, and the lists that
 * hold them. Records come in through ChoicesFromJson, which checks text lengths and the option
 * count before ChoiceFromJson picks the kind by "t"; SetVariants or Setup then fills the object.
 * Copies take the same road, through ToJson and back. Both setters also raise a process-wide edit
 * counter, by which a reader that kept a found option can tell that its search may now end
 * differently.
 */
#include "brain/Choice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/TextUtils.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"

using nlohmann::ordered_json;

namespace {

const char* const kVariantKeys[ChoiceVariant::kSlots] = {"v0", "v1", "v2", "v3"};

// Relaxed order is enough because the counter only tells that something changed; it does not make
// other data visible to another thread.
std::atomic<uint64_t> optionEdits{0};

}  // namespace

uint64_t OptionEdits() { return optionEdits.load(std::memory_order_relaxed); }

void NoteOptionEdit() { optionEdits.fetch_add(1, std::memory_order_relaxed); }

bool LabelIs(const std::string& label, const std::string& lowerName, int64_t* work) {
  // Lower-casing keeps a text's length in bytes: only labels of the name's
  // length are compared, and nothing is made for an exact match.
  if (label.size() != lowerName.size()) return false;
  // Charged once per label of equal length, before the comparison: "Gain" against "gain" adds 4,
  // while "Gains" adds nothing.
  if (work != nullptr) *work += static_cast<int64_t>(label.size());
  return label == lowerName || LowerCase(label) == lowerName;
}

// ---- ChoiceVariant ----

void ChoiceVariant::SetVariants(const std::string& newLabel, std::string a, std::string b, std::string c, std::string d,
                                int selectedIndex) {
  kind = 1;
  label = newLabel;
  NoteOptionEdit();
  // Each step closes one gap once: two empty names in a row leave a gap.
  if (a.empty()) {
    // Each later name moves down one slot, so "A", "", "C", "D" ends as "A", "C", "D" and an empty
    // last slot. The selected index is not shifted along with the names.
    a = std::move(b);
    b = std::move(c);
    c = std::move(d);
    d.clear();
  }
  if (b.empty()) {
    b = std::move(c);
    c = std::move(d);
    d.clear();
  }
  if (c.empty()) {
    c = std::move(d);
    d.clear();
  }
  variants = {a, b, c, d};
  // A file or script may pass any number; the slot must exist.
  selected = std::clamp(selectedIndex, 0, kSlots - 1);
}

int ChoiceVariant::CountVariants() const {
  for (size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].empty()) return static_cast<int>(i);
  }
  return static_cast<int>(variants.size());
}

std::string ChoiceVariant::GetSelected() const { return std::string(SelectedName()); }

std::string_view ChoiceVariant::SelectedName() const {
  // The fields are public and the list is empty until SetVariants runs, so the index is checked
  // here as well.
  if (selected < 0 || static_cast<size_t>(selected) >= variants.size()) return {};
  return variants[static_cast<size_t>(selected)];
}

void ChoiceVariant::Select(const std::string& name, int64_t* work) {
  // An empty name would otherwise match the first free slot and select it.
  if (!name.empty()) {
    std::string wanted = LowerCase(name);
    for (size_t i = 0; i < variants.size(); ++i) {
      if (LabelIs(variants[i], wanted, work)) {
        selected = static_cast<int>(i);
        return;
      }
    }
  }
  Log("ERROR: could not select variant '" + name + "' for option '" + label + "'");
}

void ChoiceVariant::Step(bool next) {
  int count = CountVariants();
  if (count == 0) return;  // no slot to wrap into
  // Only the slots before the first empty one take part: with three names and slot 2 selected, the
  // next step asks for 3 and wraps to 0.
  selected = WrapInt(selected + (next ? 1 : -1), 0, count - 1);
}

// The copy passes through the record, so a field added to the class must also be written by ToJson
// and read by FromJson or copies lose it.
std::shared_ptr<Choice> ChoiceVariant::Clone() const { return FromJson(ToJson()); }

ordered_json ChoiceVariant::ToJson() const {
  ordered_json record = ordered_json::object();
  record["t"] = 1;
  record["l"] = label;
  for (size_t i = 0; i < variants.size() && i < static_cast<size_t>(kSlots); ++i) {
    // Free slots are left out of the record, while "cur" still counts slots by their index.
    if (!variants[i].empty()) record[kVariantKeys[i]] = variants[i];
  }
  record["cur"] = selected;
  return record;
}

std::string ChoiceVariant::Describe() const {
  std::string text = label + " | ";
  for (int i = 0; i < kSlots; ++i) {
    std::string name = static_cast<size_t>(i) < variants.size() ? variants[static_cast<size_t>(i)] : "";
    text += std::to_string(i) + ")'" + name + "' ";
  }
  return text + " | selected : " + std::to_string(selected);
}

std::shared_ptr<ChoiceVariant> ChoiceVariant::FromJson(const ordered_json& record) {
  auto choice = std::make_shared<ChoiceVariant>();
  int current = Json::GetInt(record, "cur", 0);
  std::string d = Json::GetString(record, "v3");
  std::string c = Json::GetString(record, "v2");
  std::string b = Json::GetString(record, "v1");
  std::string a = Json::GetString(record, "v0");
  std::string l = Json::GetString(record, "l");
  choice->SetVariants(l, a, b, c, d, current);
  return choice;
}

// ---- ChoiceSlider ----

void ChoiceSlider::Setup(const std::string& newLabel, float minimum, float middle, float maximum, float newValue) {
  kind = 0;
  label = newLabel;
  NoteOptionEdit();
  range = {minimum, middle, maximum};
  // Stored as given, without clamping to the range; SetValue is the one that clamps.
  if (newValue != kKeepValue) value = newValue;
}

void ChoiceSlider::SetValue(float newValue) {
  // max then min: a reversed range settles on the maximum instead of failing.
  value = std::min(std::max(newValue, range.x), range.z);
}

std::vector<float> ChoiceSlider::Samples() const {
  std::vector<float> samples(7);
  for (int i = 0; i <= 6; ++i) {
    float t = static_cast<float>(i) / 6.0f;
    float s;
    // Both ends and the middle are taken straight from the range, so they carry no rounding from
    // t. The two halves are spaced separately: a range of 0, 1, 4 gives 0, 0.3333, 0.6667, 1, 2,
    // 3, 4.
    if (i == 0) {
      s = range.x;
    } else if (i == 3) {
      s = range.y;
    } else if (i == 6) {
      s = range.z;
    } else if (t < 0.5f) {
      s = range.x + (range.y - range.x) * 2.0f * t;
    } else {
      s = range.y + (range.z - range.y) * (2.0f * t - 1.0f);
    }
    samples[static_cast<size_t>(i)] = SnapToDecimals(4, s);
  }
  return samples;
}

void ChoiceSlider::Step(bool next) {
  std::vector<float> samples = Samples();
  int nearest = 0;
  float best = 500000.0f;
  for (int i = 0; i <= 6; ++i) {
    float difference = std::fabs(samples[static_cast<size_t>(i)] - value);
    // Strictly less, so a value halfway between two notches counts as the lower index. On the
    // range 0, 1, 4 a value of 0.9 is nearest to notch 3, and the next step sets it to 2.
    if (difference < best) {
      best = difference;
      nearest = i;
    }
  }
  value = samples[static_cast<size_t>(WrapInt(nearest + (next ? 1 : -1), 0, 6))];
}

std::shared_ptr<Choice> ChoiceSlider::Clone() const { return FromJson(ToJson()); }

ordered_json ChoiceSlider::ToJson() const {
  ordered_json record = ordered_json::object();
  record["t"] = 0;
  record["l"] = label;
  record["r0"] = range.x;
  record["r1"] = range.y;
  record["r2"] = range.z;
  record["cur"] = value;
  return record;
}

std::string ChoiceSlider::Describe() const {
  return label + " | range : " + NumberText(range.x) + ", " + NumberText(range.y) + ", " + NumberText(range.z) +
         " | current : " + NumberText(value);
}

std::shared_ptr<ChoiceSlider> ChoiceSlider::FromJson(const ordered_json& record) {
  auto choice = std::make_shared<ChoiceSlider>();
  float current = Json::GetFloat(record, "cur", 0.0f);
  float maximum = Json::GetFloat(record, "r2", 0.0f);
  float middle = Json::GetFloat(record, "r1", 0.0f);
  float minimum = Json::GetFloat(record, "r0", 0.0f);
  choice->Setup(Json::GetString(record, "l"), minimum, middle, maximum, current);
  return choice;
}

// ---- lists ----

std::shared_ptr<Choice> FindChoiceByName(const ChoiceList& choices, const std::string& name, int64_t* work) {
  std::string wanted = LowerCase(name);
  for (const auto& c : choices) {
    // Null entries are passed over, and the first match wins when two options share a label.
    if (c && LabelIs(c->label, wanted, work)) return c;
  }
  return nullptr;
}

ChoiceList CopyChoices(const ChoiceList* choices) {
  ChoiceList copy;
  if (!choices) return copy;
  for (const auto& c : *choices) {
    // Null entries are dropped, so an index into the copy can differ from one into the source.
    if (c) copy.push_back(c->Clone());
  }
  return copy;
}

void ChoicesToJson(ordered_json& object, const ChoiceList& choices) {
  if (choices.empty()) return;
  ordered_json ops = ordered_json::array();
  for (const auto& c : choices) {
    if (c) ops.push_back(c->ToJson());
  }
  object["ops"] = ops;
}

bool ChoiceTextsFit(const std::string& label, const std::vector<std::string>& names) {
  if (label.size() > ChoiceLimits::kMostTextBytes) return false;
  for (const std::string& name : names)
    if (name.size() > ChoiceLimits::kMostTextBytes) return false;
  return true;
}

namespace {
// The record's texts fit, read before any option is made of it.
bool RecordTextsFit(const ordered_json& record) {
  // Anything that is not an object passes, as does a text key holding another type: this test
  // judges only the length of strings.
  if (!record.is_object()) return true;
  for (const char* key : {"l", "v0", "v1", "v2", "v3"}) {
    auto it = record.find(key);
    if (it != record.end() && it->is_string() &&
        it->get_ref<const std::string&>().size() > ChoiceLimits::kMostTextBytes)
      return false;
  }
  return true;
}
}  // namespace

ChoiceList ChoicesFromJson(const ordered_json& object, size_t* dropped) {
  ChoiceList choices;
  const ordered_json* ops = Json::GetArray(object, "ops");
  if (!ops) return choices;
  size_t left = 0;
  for (size_t i = 0; i < ops->size(); ++i) {
    // The limit counts options kept, not records read, so skipped records use up no room. With 70
    // good records, 64 are kept and the remaining 6 are added to the count at once.
    if (choices.size() >= ChoiceLimits::kMostOptions) {
      left += ops->size() - i;
      break;
    }
    const ordered_json& record = (*ops)[i];
    if (!RecordTextsFit(record)) {
      ++left;
      continue;
    }
    // A record of an unknown kind yields null and is skipped without being counted as dropped.
    if (auto c = ChoiceFromJson(record)) choices.push_back(std::move(c));
  }
  // Added to what the caller already has, so one counter can run over several lists.
  if (dropped != nullptr) *dropped += left;
  return choices;
}

std::shared_ptr<Choice> ChoiceFromJson(const ordered_json& record) {
  // A missing "t" reads as -1 and gives no option; a default of 0 would turn such a record into a
  // slider.
  switch (Json::GetInt(record, "t", -1)) {
    case 0: return ChoiceSlider::FromJson(record);
    case 1: return ChoiceVariant::FromJson(record);
    default: return nullptr;
  }
}
