/*
 * Pins the form of the shared word lists and constants. The cell words are checked as an ordered
 * list with one known exception, and the banned names as one lower-case text that must agree with
 * its split list and with the lookup IsBannedName.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "render/Vocabulary.h"

namespace {

TEST(VocabularyTest, CellWordsAreDistinctThreeLetterWordsInTheirOrder) {
  EXPECT_EQ(cellWords.front(), "AAH");
  EXPECT_EQ(cellWords.back(), "ZOO");
  const std::set<std::string> distinct(cellWords.begin(), cellWords.end());
  EXPECT_EQ(distinct.size(), cellWords.size());
  // Alphabetical except that LOO stands right before LOL.
  const auto loo = std::find(cellWords.begin(), cellWords.end(), "LOO");
  ASSERT_NE(loo, cellWords.end());
  EXPECT_EQ(*(loo + 1), "LOL");
  for (size_t i = 1; i < cellWords.size(); ++i) {
    EXPECT_EQ(cellWords[i].size(), 3u);
    // LOO takes part in two comparisons, with the word before it and with LOL after it, and both
    // are skipped. The length check stands above the skip so that it still covers these words.
    if (cellWords[i - 1] == "LOO" || cellWords[i] == "LOO") continue;
    EXPECT_LT(cellWords[i - 1], cellWords[i]) << i;
  }
}

TEST(VocabularyTest, BannedNamesHaveTheirFormAndMatchWithoutCase) {
  ASSERT_FALSE(bannedNames.empty());
  EXPECT_EQ(bannedNames.back(), ',');
  for (char c : bannedNames) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
  const auto& list = BannedNameList();
  ASSERT_GE(list.size(), 2u);
  // The text ends in a comma, so splitting leaves an empty last entry: "a,b," has two commas and
  // three entries.
  EXPECT_EQ(list.back(), "");
  EXPECT_EQ(std::count(bannedNames.begin(), bannedNames.end(), ','), static_cast<long>(list.size() - 1));
  EXPECT_TRUE(IsBannedName(list.front()));
  std::string upper = list.front();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(IsBannedName(upper));
  EXPECT_FALSE(IsBannedName("Quillon"));
  EXPECT_FALSE(IsBannedName(list.front() + "x"));  // whole names only
}

TEST(VocabularyTest, SharedValues) {
  EXPECT_EQ(ionCharges[2], -1);
  EXPECT_EQ(goldColor.ToHex(), 0xE8AB31);
  EXPECT_FLOAT_EQ(shadowColor.alpha, 0.95f);
}

}  // namespace
