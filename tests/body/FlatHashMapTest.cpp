/*
 * Runs two containers through long seeded sequences of random changes and compares them with a
 * std::map that receives the same changes. The hash map is checked after every operation under a
 * hash that makes keys collide, the contact map after every round of writes and one pruning. The
 * comparison looks up every key that could occur, stored or not, so both lost and left-over
 * entries show. Fixed seeds make a failing step repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "body/physics/ContactMap.h"
#include "body/physics/FlatHashMap.h"

namespace {

// Three homes near the table's end for every key: long runs that wrap
// around, so erasing has to shift entries back across the wrap.
struct Crowded {
  // The cast wraps, so the three hashes lie 22, 15 and 8 below the top of size_t's range; modulo
  // 64, for instance, they are 42, 49 and 56.
  size_t operator()(int key) const { return static_cast<size_t>(-22) + static_cast<size_t>(key % 3) * 7; }
};

TEST(FlatHashMapTest, AgreesWithAnOrderedMapThroughInsertsErasesAndSweeps) {
  // Two reservations are smaller than the 40 possible keys and one is larger, so the map can
  // outgrow its reservation or stay within it.
  for (size_t reserve : {0, 4, 64}) {
    FlatHashMap<int, int, Crowded> map;
    map.Reserve(reserve);
    std::map<int, int> model;
    std::mt19937 random(static_cast<unsigned>(reserve) + 7);
    for (int op = 0; op < 4000; ++op) {
      const int key = static_cast<int>(random() % 40);
      switch (random() % 5) {
        case 0:
        case 1:
          map[key] = op;
          model[key] = op;
          break;
        case 2: EXPECT_EQ(map.Erase(key), model.erase(key) == 1) << op; break;
        case 3:
          // Sweeps come about once in 35 steps and clears about once in 485, which lets entries
          // pile up in between.
          if (op % 7 == 0) {
            map.EraseIf([&](int k, int v) { return (k + v) % 3 == 0; });
            std::erase_if(model, [](const auto& entry) { return (entry.first + entry.second) % 3 == 0; });
          }
          break;
        default:
          if (op % 97 == 0) {
            map.Clear();
            model.clear();
          }
          break;
      }
      ASSERT_EQ(map.Size(), model.size()) << op;
      for (int k = 0; k < 40; ++k) {
        const int* found = map.Find(k);
        const auto expected = model.find(k);
        ASSERT_EQ(found != nullptr, expected != model.end()) << "op " << op << " key " << k;
        if (found != nullptr) {
          ASSERT_EQ(*found, expected->second) << "op " << op << " key " << k;
        }
      }
    }
  }
}

// Contacts between eight fixtures (addresses only, never read); a pair may
// have several contacts at once, each its own record.
TEST(FlatHashMapTest, AContactMapKeepsExactlyTheEntriesOfTheGivenContacts) {
  static char fixtures[8];
  auto fixture = [](unsigned i) { return reinterpret_cast<b2Fixture*>(&fixtures[i % 8]); };
  b2ContactMap map;
  std::map<std::pair<const b2Fixture*, const b2Fixture*>, Vector2> model;
  std::mt19937 random(11);
  uint64_t serial = 0;
  // Braced initialisers are evaluated left to right, so the seeded draws land in the same fields
  // on every run.
  auto record = [&] { return ContactRecord{nullptr, fixture(random()), fixture(random()), ++serial}; };
  for (int round = 0; round < 400; ++round) {
    const unsigned writes = random() % 6;
    for (unsigned k = 0; k < writes; ++k) {
      const ContactRecord c = record();
      const Vector2 at{static_cast<float>(round), static_cast<float>(k)};
      map.Set(c, at);
      model[{c.fixtureA, c.fixtureB}] = at;
    }
    // Kept: some stored keys (some twice), some keys never stored, or every stored key.
    std::vector<ContactRecord> kept;
    const bool all = random() % 3 == 0;
    for (const auto& [key, at] : model) {
      if (!all && random() % 2 == 0) continue;
      kept.push_back({nullptr, const_cast<b2Fixture*>(key.first), const_cast<b2Fixture*>(key.second), ++serial});
      if (random() % 3 == 0) kept.push_back(kept.back());
    }
    for (unsigned k = random() % 3; k > 0; --k) kept.push_back(record());
    map.KeepOnly(kept);
    // A random record added to the kept list may match a stored pair that was passed over above,
    // so the model is filtered by the finished list, not by the earlier choices.
    std::erase_if(model, [&](const auto& entry) {
      return std::none_of(kept.begin(), kept.end(), [&](const ContactRecord& c) {
        return c.fixtureA == entry.first.first && c.fixtureB == entry.first.second;
      });
    });
    ASSERT_EQ(map.Size(), model.size()) << round;
    for (unsigned a = 0; a < 8; ++a) {
      for (unsigned b = 0; b < 8; ++b) {
        const auto found = map.Find({nullptr, fixture(a), fixture(b), 0});
        const auto expected = model.find({fixture(a), fixture(b)});
        ASSERT_EQ(found.has_value(), expected != model.end()) << round << " " << a << " " << b;
        if (found) {
          ASSERT_TRUE(found->EqualsXY(expected->second.x, expected->second.y)) << round;
        }
      }
    }
  }
}

}  // namespace
