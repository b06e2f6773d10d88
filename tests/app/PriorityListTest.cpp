/*
 * Pins down the order in which items grouped by priority are handed out and when a priority counts
 * as present. Add and GetList both enter a priority, and IsEmpty and HighestPriority go by the
 * priorities entered, even one without items.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/PriorityList.h"

using testing::ElementsAre;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(PriorityList, ToListWalksPrioritiesAscendingThenInsertionOrder) {
  PriorityList<std::string> list;
  list.Add("five-a", 5);
  list.Add("minus-two", -2);
  list.Add("five-b", 5);
  list.Add("zero", 0);
  EXPECT_THAT(list.ToList(), ElementsAre("minus-two", "zero", "five-a", "five-b"));
  EXPECT_THAT(list.ToStack(), ElementsAre("minus-two", "zero", "five-a", "five-b"));
  // With true the item goes ahead of those already at 5 instead of behind them.
  list.Add("five-front", 5, true);
  EXPECT_THAT(list.ToList(), ElementsAre("minus-two", "zero", "five-front", "five-a", "five-b"));
  EXPECT_EQ(list.HighestPriority(), 5);
}

TEST(PriorityList, HighestPriorityNeverBelowMinusOne) {
  PriorityList<int> list;
  EXPECT_EQ(list.HighestPriority(), -1);
  list.Add(1, -5);
  list.Add(2, -3);
  // -3 is the highest priority entered, but the result has a floor of -1, the same as for an empty
  // list.
  EXPECT_EQ(list.HighestPriority(), -1);
}

TEST(PriorityList, PopFromEmptyPrintsAndLeavesThePriorityEntered) {
  PriorityList<int> list;
  CaptureStdout();
  EXPECT_EQ(list.PopLowest(), std::nullopt);
  EXPECT_EQ(GetCapturedStdout(), "tried to pop an empty priority list\n");
  // The failed pop has entered priority 0, which stays without items.
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_THAT(list.Entries(), testing::SizeIs(1));
  EXPECT_TRUE(list.Entries().at(0).empty());
}

TEST(PriorityList, GetListAloneEntersAPriority) {
  PriorityList<int> list;
  EXPECT_TRUE(list.IsEmpty());
  list.GetList(7);
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_TRUE(list.ToList().empty());
  EXPECT_EQ(list.HighestPriority(), 7);
}

TEST(PriorityList, PoppingTheLastItemRemovesItsPriority) {
  PriorityList<int> list;
  list.Add(30, 3);
  list.Add(10, 1);
  list.Add(11, 1);
  EXPECT_EQ(list.Pop(3), 30);
  EXPECT_EQ(list.HighestPriority(), 1);
  // Served as a queue: lowest priority first, earliest first within one.
  EXPECT_EQ(list.PopLowest(), 10);
  EXPECT_EQ(list.PopLowest(), 11);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(PriorityList, RemovePriorityAndWalkingEntries) {
  PriorityList<int> list;
  list.Add(1, 2);
  list.Add(2, 2);
  list.Add(3, 4);
  list.RemovePriority(9);     // not entered: nothing happens
  list.GetList(2).remove(1);  // callers may remove from a list they got
  std::vector<int> seen;
  // Packs priority and item count into one number: priority 2 with one item left gives 2 * 100 + 1
  // = 201.
  for (const auto& [priority, items] : list.Entries()) seen.push_back(priority * 100 + static_cast<int>(items.size()));
  EXPECT_THAT(seen, ElementsAre(201, 401));
  list.RemovePriority(4);
  EXPECT_THAT(list.ToList(), ElementsAre(2));
}

TEST(PriorityList, HoldsSharedReferences) {
  int a = 1, b = 2;
  PriorityList<int*> list;
  list.Add(&a, 0);
  list.Add(&b, 0);
  *list.ToList()[1] = 20;
  // The items are pointers, so a write through the returned list reaches b itself.
  EXPECT_EQ(b, 20);
}
