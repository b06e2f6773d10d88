// The filter of names saved to a server pool: whole banned names refused in
// any case, each refusal counted for the run.
#include <gtest/gtest.h>

#include "render/Vocabulary.h"
#include "sharing/NameFilter.h"

namespace {

TEST(NameFilter, RefusesWholeBannedNamesInAnyCaseAndCountsEachRefusal) {
  const std::string banned = BannedNameList().front();
  std::string mixed = banned;
  for (size_t i = 0; i < mixed.size(); i += 2)
    mixed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[i])));
  const int before = NameRefusals();
  const struct {
    std::string name;
    bool allowed;
  } cases[] = {
      {banned, false},      {mixed, false},       {banned, false},  // the same name again counts again
      {banned + "1", true}, {"x" + banned, true}, {"reefrunner", true},
  };
  int refused = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(IsNameAllowed(c.name), c.allowed) << c.name;
    refused += c.allowed ? 0 : 1;
    EXPECT_EQ(NameRefusals(), before + refused) << c.name;
  }
}

}  // namespace
