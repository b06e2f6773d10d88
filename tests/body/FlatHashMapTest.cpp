#include <gtest/gtest.h>

#include <map>
#include <random>

#include "body/physics/FlatHashMap.h"

namespace {

// Three homes near the table's end for every key: long runs that wrap
// around, so erasing has to shift entries back across the wrap.
struct Crowded {
  size_t operator()(int key) const { return static_cast<size_t>(-22) + static_cast<size_t>(key % 3) * 7; }
};

TEST(FlatHashMapTest, AgreesWithAnOrderedMapThroughInsertsErasesAndSweeps) {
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

}  // namespace
