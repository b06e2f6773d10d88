#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Spreads the bits of a hash over the low ones the table indexes by (an
// address alone has its low bits zero).
inline size_t MixHashBits(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<size_t>(x);
}

// A hash map in one array (open addressing, linear probing): unlike the
// standard node map it allocates only when it grows past its high-water
// mark, so a live step that begins and ends touches allocates nothing.
// Nothing walks it, so its order is never seen.
template <class Key, class Value, class Hash>
class FlatHashMap {
 public:
  Value* Find(const Key& key) {
    const size_t at = Slot(key);
    return at == kNone ? nullptr : &slots_[at].value;
  }
  const Value* Find(const Key& key) const {
    const size_t at = Slot(key);
    return at == kNone ? nullptr : &slots_[at].value;
  }

  // The key's value, made (value-initialised) when missing.
  Value& operator[](const Key& key) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t at = Home(key);
    while (slots_[at].used) {
      if (slots_[at].key == key) return slots_[at].value;
      at = (at + 1) & Mask();
    }
    slots_[at].used = true;
    slots_[at].key = key;
    slots_[at].value = Value();
    ++count_;
    return slots_[at].value;
  }

  bool Erase(const Key& key) {
    const size_t at = Slot(key);
    if (at == kNone) return false;
    Vacate(at);
    return true;
  }

  // Removes every entry for which drop(key, value) holds.
  template <class Drop>
  void EraseIf(Drop drop) {
    // Vacating pulls later entries back into the hole: the slot is looked at
    // again. An entry pulled around the end may be looked at twice, which a
    // plain test of key and value allows.
    for (size_t i = 0; i < slots_.size();) {
      if (slots_[i].used && drop(std::as_const(slots_[i].key), std::as_const(slots_[i].value))) {
        Vacate(i);
      } else {
        ++i;
      }
    }
  }

  size_t Size() const { return count_; }
  void Clear() {
    for (Entry& entry : slots_) entry.used = false;
    count_ = 0;
  }
  // Room for that many entries without growing.
  void Reserve(size_t entries) {
    while (entries * 2 > slots_.size()) Grow();
  }

 private:
  struct Entry {
    Key key{};
    Value value{};
    bool used = false;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  size_t Mask() const { return slots_.size() - 1; }
  size_t Home(const Key& key) const { return Hash()(key) & Mask(); }

  size_t Slot(const Key& key) const {
    if (count_ == 0) return kNone;
    for (size_t at = Home(key); slots_[at].used; at = (at + 1) & Mask()) {
      if (slots_[at].key == key) return at;
    }
    return kNone;
  }

  // Empties the slot and shifts the rest of its run back, so that every
  // entry stays reachable from its home slot without tombstones.
  void Vacate(size_t hole) {
    slots_[hole].used = false;
    --count_;
    for (size_t at = (hole + 1) & Mask(); slots_[at].used; at = (at + 1) & Mask()) {
      const size_t home = Home(slots_[at].key);
      // Stays when its home lies cyclically in (hole, at].
      const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (stays) continue;
      slots_[hole] = std::move(slots_[at]);
      slots_[at].used = false;
      hole = at;
    }
  }

  void Grow() {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Entry());
    count_ = 0;
    for (Entry& entry : old) {
      if (entry.used) (*this)[entry.key] = std::move(entry.value);
    }
  }

  std::vector<Entry> slots_;  // size 0 or a power of two, at most half used
  size_t count_ = 0;
};
