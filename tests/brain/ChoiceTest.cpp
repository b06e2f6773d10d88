/*
 * Checks the options a player can pick: a variant with four text slots and a selected index, and a
 * slider with a three-point range and a value. Both are stepped, selected by name, described as
 * text, and carried in lists that are written to JSON under "ops", read back and copied. The index
 * and the text slots are independent, so closing a gap moves text without moving the selection.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BrainTestKit.h"
#include "brain/Choice.h"

using nlohmann::ordered_json;

namespace {

ChoiceVariant Variants(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       int selected = 0) {
  ChoiceVariant v;
  v.SetVariants("Transmitter", a, b, c, d, selected);
  return v;
}

}  // namespace

TEST(ChoiceVariant, GapsCloseOnceAndCountStopsAtTheFirstGap) {
  struct Row {
    std::vector<std::string> in, out;
    int count;
  };
  // Gaps close in one pass from left to right, each empty slot taking what the next one holds. In
  // X, "", "", Y slot 1 takes an empty text and slot 2 takes Y, which leaves a gap at slot 1, so
  // the count stops at 1.
  const Row rows[] = {
      {{"X", "", "Y", ""}, {"X", "Y", "", ""}, 2},
      {{"X", "", "", "Y"}, {"X", "", "Y", ""}, 1},
      {{"", "", "X", "Y"}, {"", "X", "Y", ""}, 0},
      {{"A", "B", "C", "D"}, {"A", "B", "C", "D"}, 4},
  };
  for (const Row& r : rows) {
    ChoiceVariant v = Variants(r.in[0], r.in[1], r.in[2], r.in[3]);
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.variants, r.out);
    EXPECT_EQ(v.CountVariants(), r.count);
  }
}

TEST(ChoiceVariant, StepSelectAndDescribe) {
  ChoiceVariant v = Variants("X", "", "Y", "", 1);
  // Only X and Y count after the gap closes, so stepping on from index 1 wraps to 0 and stepping
  // back from 0 wraps to 1.
  v.Step(true);
  EXPECT_EQ(v.selected, 0);
  v.Step(false);
  EXPECT_EQ(v.selected, 1);
  EXPECT_EQ(v.GetSelected(), "Y");

  ChoiceVariant empty = Variants("", "", "", "", 2);
  empty.Step(true);
  empty.Step(false);
  EXPECT_EQ(empty.selected, 2) << "no variant: stepping does nothing";

  ChoiceVariant t = Variants("Glutamate", "GABA", "", "", 0);
  // Names match without regard to case. An unknown or empty name logs an error and leaves the
  // selection alone.
  t.Select("gaba");
  EXPECT_EQ(t.selected, 1);
  std::vector<std::string> logs;
  SetLogMirror([&](const std::string& l) { logs.push_back(l); });
  t.Select("dopamine");
  t.Select("");
  // The mirror holds a reference to the local vector, so it is removed before the vector goes out
  // of scope.
  SetLogMirror({});
  EXPECT_EQ(t.selected, 1);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "ERROR: could not select variant 'dopamine' for option 'Transmitter'");
  EXPECT_EQ(t.Describe(), "Transmitter | 0)'Glutamate' 1)'GABA' 2)'' 3)''  | selected : 1");
}

TEST(ChoiceSlider, StepsThroughSevenRoundedNotchesAndWraps) {
  ChoiceSlider s;
  // The range is split into three steps below the middle and three above: 0, 0.1667, 0.3333, 0.5,
  // 0.6667, 0.8333, 1. Notches are rounded to four decimals, and stepping back from the lowest
  // wraps to the highest.
  s.Setup("Gain", 0.0f, 0.5f, 1.0f, 0.0f);
  EXPECT_EQ(s.kind, 0);
  s.Step(true);
  EXPECT_FLOAT_EQ(s.value, 0.1667f);
  s.value = 0.0f;
  s.Step(false);
  EXPECT_FLOAT_EQ(s.value, 1.0f);
  s.value = 0.5f;
  s.Step(true);
  EXPECT_FLOAT_EQ(s.value, 0.6667f);
  // An uneven range: notches below and above the middle differ.
  s.Setup("Gain", -10.0f, 0.0f, 100.0f, 0.0f);
  s.Step(true);
  // The upper half spans 100 in three steps, so one notch above 0 is 33.3333; the lower half would
  // step by 3.3333.
  EXPECT_FLOAT_EQ(s.value, 33.3333f);
  s.SetValue(2000.0f);
  EXPECT_EQ(s.value, 100.0f);
  s.SetValue(-50.0f);
  EXPECT_EQ(s.value, -10.0f);
  // The kept -10 lies outside the new range 0 to 1 and is not clamped here, unlike in SetValue.
  s.Setup("Gain", 0.0f, 0.5f, 1.0f, ChoiceSlider::kKeepValue);
  EXPECT_EQ(s.value, -10.0f) << "-255 keeps the value";
  s.value = 0.25f;
  EXPECT_EQ(s.Describe(), "Gain | range : 0.0, 0.5, 1.0 | current : 0.25");
}

TEST(Choices, RecordsRoundTripAndCloneIndependently) {
  auto v = std::make_shared<ChoiceVariant>();
  // Closing the gap moves GABA from slot 3 to slot 2, which is where index 2 finds it in the
  // record. Empty slots are left out of the record, and the key carries the slot number.
  v->SetVariants("Transmitter", "Glutamate", "", "", "GABA", 2);
  auto s = std::make_shared<ChoiceSlider>();
  s->Setup("Range", 1.0f, 2.0f, 4.0f, 3.0f);
  ChoiceList list{v, s};

  ordered_json object = ordered_json::object();
  ChoicesToJson(object, list);
  ASSERT_TRUE(object.contains("ops"));
  const ordered_json& ops = object["ops"];
  EXPECT_EQ(ops[0].dump(), R"({"t":1,"l":"Transmitter","v0":"Glutamate","v2":"GABA","cur":2})");
  EXPECT_EQ(ops[1].dump(), R"({"t":0,"l":"Range","r0":1.0,"r1":2.0,"r2":4.0,"cur":3.0})");

  ChoiceList back = ChoicesFromJson(object);
  ASSERT_EQ(back.size(), 2u);
  auto* v2 = dynamic_cast<ChoiceVariant*>(back[0].get());
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->variants, (std::vector<std::string>{"Glutamate", "GABA", "", ""})) << "a middle gap closes up";
  EXPECT_EQ(v2->selected, 2) << "the index is kept, not the name";
  EXPECT_EQ(back[1]->ToJson(), ops[1]);

  ChoiceList copy = CopyChoices(&list);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_NE(copy[0], list[0]);
  // Stepping the copy must leave the original slider at 3, so the copied list holds objects of its
  // own.
  copy[1]->Step(true);
  EXPECT_EQ(s->value, 3.0f);
  EXPECT_TRUE(CopyChoices(nullptr).empty());

  EXPECT_EQ(FindChoiceByName(list, "RANGE"), list[1]);
  EXPECT_EQ(FindChoiceByName(list, "none"), nullptr);

  ordered_json none = ordered_json::object();
  // An empty list writes no "ops" key at all, and a record without that key reads back as an empty
  // list.
  ChoicesToJson(none, {});
  EXPECT_FALSE(none.contains("ops"));
  EXPECT_TRUE(ChoicesFromJson(none).empty());
}

TEST(Choices, HostileRecordsAreSkippedOrClamped) {
  ordered_json object = ordered_json::parse(R"({"ops":[
      {"t":2,"l":"odd"}, {"l":"no kind"}, 7, {"t":1,"l":"Big","v0":"A","v1":"B","cur":1e12},
      {"t":1,"l":"Negative","v0":"A","cur":-5}, {"t":0,"l":"S","cur":-255,"r2":1e300}]})");
  ChoiceList list = ChoicesFromJson(object);
  // The unknown kind, the record without a kind and the bare number are dropped, leaving three of
  // six.
  ASSERT_EQ(list.size(), 3u);
  auto* big = dynamic_cast<ChoiceVariant*>(list[0].get());
  ASSERT_NE(big, nullptr);
  // An index of 1e12 is clamped to the last slot, 3, and one of -5 to 0, so neither can point
  // outside the four slots.
  EXPECT_EQ(big->selected, 3);
  big->Step(true);  // wraps into the filled slots without ending the game
  EXPECT_EQ(big->selected, 0);
  EXPECT_EQ(dynamic_cast<ChoiceVariant*>(list[1].get())->selected, 0);
  auto* slider = dynamic_cast<ChoiceSlider*>(list[2].get());
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value, 0.0f) << "a stored -255 leaves the value at 0";
  // 1e300 does not fit in a float and must not become infinity in the range.
  EXPECT_TRUE(std::isfinite(slider->range.z));
}
