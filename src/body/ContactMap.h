#pragma once
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "body/ContactRecord.h"
#include "geometry/Vector2.h"

// The game's own ordered map from a contact to a world position. Two contacts
// are the same key when they join the same fixture A and the same fixture B;
// keys are ordered by the identities of fixture A, then fixture B. Kept in a
// sorted vector so that steady stepping allocates nothing.
class b2ContactMap {
 public:
  using Key = std::pair<const b2Fixture*, const b2Fixture*>;

  // The stored position of the contact, or none.
  std::optional<Vector2> Find(const ContactRecord& contact) const {
    auto at = LowerBound(KeyOf(contact));
    if (at == entries_.end() || at->first != KeyOf(contact)) return std::nullopt;
    return at->second;
  }
  // Stores the position, replacing an earlier one.
  void Set(const ContactRecord& contact, const Vector2& position) {
    Key key = KeyOf(contact);
    auto at = LowerBound(key);
    if (at != entries_.end() && at->first == key) {
      at->second = position;
    } else {
      entries_.insert(at, {key, position});
    }
  }
  // Removes the contact's entry, when there is one.
  void Remove(const ContactRecord& contact) {
    auto at = LowerBound(KeyOf(contact));
    if (at != entries_.end() && at->first == KeyOf(contact)) entries_.erase(at);
  }
  // Removes every entry whose key is not the key of one of the contacts.
  void KeepOnly(const std::vector<ContactRecord>& contacts) {
    kept_.clear();
    for (const ContactRecord& c : contacts) kept_.push_back(KeyOf(c));
    std::sort(kept_.begin(), kept_.end(), std::less<Key>());
    std::erase_if(entries_, [&](const Entry& entry) {
      return !std::binary_search(kept_.begin(), kept_.end(), entry.first, std::less<Key>());
    });
  }
  size_t Size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  using Entry = std::pair<Key, Vector2>;
  static Key KeyOf(const ContactRecord& c) { return {c.fixtureA, c.fixtureB}; }
  std::vector<Entry>::iterator LowerBound(const Key& key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, const Key& k) { return std::less<Key>()(e.first, k); });
  }
  std::vector<Entry>::const_iterator LowerBound(const Key& key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, const Key& k) { return std::less<Key>()(e.first, k); });
  }
  std::vector<Entry> entries_;
  std::vector<Key> kept_;  // scratch list of KeepOnly
};
