/*
 * Checks lookups keyed by integers: ids that map to three-letter words, and neurite type numbers
 * that map to names, icons, scripts and constants.
 */
#include <gtest/gtest.h>

#include <map>

#include "brain/cells/NeuriteTypes.h"

TEST(ShortNames, TablePositions) {
  struct Case {
    int id;
    const char* name;
  };
  // Ids may exceed the table: 552 comes round to the word of id 0, while 551 still has its own.
  const Case cases[] = {
      {10000, "BOP"}, {99998, "CIS"}, {552, "AAH"}, {0, "AAH"},   {551, "ZOO"},
      {288, "LOO"},   {289, "LOL"},   {287, "LOG"}, {290, "LOP"}, {1, "ABA"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortNameForId(c.id), c.name) << c.id;
}

TEST(ShortNames, AreDistinctThreeLetterWords) {
  std::map<std::string, int> seen;
  for (int i = 0; i < kShortNameCount; ++i) {
    const std::string& w = ShortNameForId(i);
    EXPECT_EQ(w.size(), 3u);
    // emplace reports false for a word already seen, so a duplicate fails and prints itself.
    EXPECT_TRUE(seen.emplace(w, i).second) << w;
  }
}

TEST(NeuriteTypes, NamesPathsScriptsAndConstants) {
  EXPECT_EQ(NeuriteTypeName(0), "Soma");
  EXPECT_EQ(NeuriteTypeName(2), "Dendrite");
  EXPECT_EQ(NeuriteTypeName(3), "");
  EXPECT_EQ(NeuriteIconPath(1), "gfx/brain/icon_axon.png");
  EXPECT_EQ(NeuriteIconPath(-1), "");
  EXPECT_EQ(NextNeuriteType(1), 2);
  EXPECT_EQ(NextNeuriteType(2), 1);
  EXPECT_TRUE(IsNeuriteType(2));
  EXPECT_FALSE(IsNeuriteType(3));
  EXPECT_EQ(NeuriteScriptName(2, true), "neurite_dendrite.mc");
  EXPECT_EQ(NeuriteScriptName(1, true), "neurite_axon_simulated.mc");
  // Only the axon's script depends on the flag here; the dendrite gets its plain name even with
  // true.
  EXPECT_EQ(NeuriteScriptName(1, false), "neurite_axon.mc");
  EXPECT_EQ(NeuriteScriptName(7, false), "");
  EXPECT_EQ(NeuriteDescription(0), "The main body of a neuron.");
  EXPECT_EQ(NeuriteDescription(5), "");
  std::map<std::string, float> defined;
  RegisterNeuriteConstants([&](const std::string& n, float v) { defined[n] = v; });
  // Comparing whole maps also catches an extra or missing constant.
  EXPECT_EQ(defined, (std::map<std::string, float>{{"soma", 0.0f}, {"axon", 1.0f}, {"dendrite", 2.0f}}));
}
