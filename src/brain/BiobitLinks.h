#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class Biobit;

// Counts every change of any biobit's links or depth, so that what is
// worked out from them (a biobit's deeper neighbours) can tell it is stale.
uint64_t BiobitLinkEdits();
void NoteBiobitLinkEdit();

// A biobit's links to its neighbours, read like a vector. The usual few
// lie inside the biobit, beside the fields the frame update reads with
// them, so a spiking biobit's walk over them loads no heap block; a sixth
// moves them all to the heap.
class BiobitLinks {
 public:
  using value_type = Biobit*;
  using iterator = Biobit* const*;
  using const_iterator = Biobit* const*;

  BiobitLinks() = default;
  ~BiobitLinks() {
    if (OnHeap()) delete[] heap_;
  }
  BiobitLinks(const BiobitLinks&) = delete;
  BiobitLinks& operator=(const BiobitLinks&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Biobit* const* begin() const { return data(); }
  Biobit* const* end() const { return data() + size_; }
  Biobit* front() const { return data()[0]; }
  Biobit* operator[](size_t index) const { return data()[index]; }
  std::vector<Biobit*> ToVector() const { return {begin(), end()}; }
  bool Contains(const Biobit* biobit) const { return std::find(begin(), end(), biobit) != end(); }
  bool operator==(const std::vector<Biobit*>& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

  void push_back(Biobit* biobit) {
    NoteBiobitLinkEdit();
    if (size_ == capacity_) Grow();
    data()[size_++] = biobit;
  }
  void clear() {
    NoteBiobitLinkEdit();
    size_ = 0;
  }
  // Drops every link the predicate holds for, keeping the others' order.
  template <class Pred>
  void RemoveIf(Pred pred) {
    NoteBiobitLinkEdit();
    Biobit** first = data();
    size_ = static_cast<uint32_t>(std::remove_if(first, first + size_, pred) - first);
  }
  void Remove(const Biobit* biobit) {
    RemoveIf([biobit](const Biobit* x) { return x == biobit; });
  }

 private:
  static constexpr uint32_t kInline = 5;
  bool OnHeap() const { return capacity_ > kInline; }
  Biobit** data() { return OnHeap() ? heap_ : inline_; }
  Biobit* const* data() const { return OnHeap() ? heap_ : inline_; }
  void Grow() {
    const uint32_t grown = capacity_ * 2;
    auto* moved = new Biobit*[grown];
    std::copy_n(data(), size_, moved);
    if (OnHeap()) delete[] heap_;
    heap_ = moved;
    capacity_ = grown;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  union {
    Biobit* inline_[kInline];
    Biobit** heap_;
  };
};
