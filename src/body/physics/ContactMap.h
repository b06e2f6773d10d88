#pragma once
#include <algorithm>
#include <functional>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "body/physics/ContactRecord.h"
#include "body/physics/FlatHashMap.h"
#include "geometry/Vector2.h"

// The game's own map from a contact to a world position. Two contacts are
// the same key when they join the same fixture A and the same fixture B.
// Hashed: a pile of bodies begins thousands of touches in one step, and a
// sorted vector made each of them an insertion into the middle. Held in one
// array, so touches that begin in a live step allocate nothing.
class b2ContactMap {
 public:
  using Key = std::pair<const b2Fixture*, const b2Fixture*>;

  // The stored position of the contact, or none.
  std::optional<Vector2> Find(const ContactRecord& contact) const {
    const Vector2* at = entries_.Find(KeyOf(contact));
    if (at == nullptr) return std::nullopt;
    return *at;
  }
  // Stores the position, replacing an earlier one.
  void Set(const ContactRecord& contact, const Vector2& position) { entries_[KeyOf(contact)] = position; }
  // Removes the contact's entry, when there is one.
  void Remove(const ContactRecord& contact) { entries_.Erase(KeyOf(contact)); }
  // Removes every entry whose key is not the key of one of the contacts.
  void KeepOnly(const std::vector<ContactRecord>& contacts) {
    if (entries_.Size() == 0) return;
    kept_.clear();
    for (const ContactRecord& c : contacts) kept_.push_back(KeyOf(c));
    std::sort(kept_.begin(), kept_.end(), std::less<Key>());
    // The table keeps the size of its busiest step, and walking it is most
    // of the cost: when every entry's key is among the contacts' (no touch
    // ended), nothing goes and the walk is skipped. The contacts' entries
    // were just written, so looking them up loads little.
    size_t found = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (i > 0 && kept_[i] == kept_[i - 1]) continue;
      if (entries_.Find(kept_[i]) != nullptr) ++found;
    }
    if (found == entries_.Size()) return;
    entries_.EraseIf([&](const Key& key, const Vector2&) {
      return !std::binary_search(kept_.begin(), kept_.end(), key, std::less<Key>());
    });
  }
  size_t Size() const { return entries_.Size(); }
  // Room for that many entries without allocating.
  void Reserve(size_t entries) {
    entries_.Reserve(entries);
    kept_.reserve(entries);
  }
  void Clear() { entries_.Clear(); }

 private:
  struct KeyHash {
    size_t operator()(const Key& key) const {
      const auto a = reinterpret_cast<uintptr_t>(key.first);
      const auto b = reinterpret_cast<uintptr_t>(key.second);
      return MixHashBits(a ^ (MixHashBits(b) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2)));
    }
  };
  static Key KeyOf(const ContactRecord& c) { return {c.fixtureA, c.fixtureB}; }
  FlatHashMap<Key, Vector2, KeyHash> entries_;
  std::vector<Key> kept_;  // scratch list of KeepOnly
};
