#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// A biobit's substep voltages since the last frame. A frame's usual three
// fit inside, in 16 bytes of the biobit's one hot cache line; more move to
// the heap, which is then kept, so the live step allocates nothing once it
// has had its longest frame. Read like a vector.
class SubstepVoltages {
 public:
  SubstepVoltages() = default;
  ~SubstepVoltages() {
    if (OnHeap()) delete[] Heap();
  }
  SubstepVoltages(const SubstepVoltages&) = delete;
  SubstepVoltages& operator=(const SubstepVoltages&) = delete;
  SubstepVoltages& operator=(const std::vector<float>& values) {
    Assign(values.begin(), values.end());
    return *this;
  }
  SubstepVoltages& operator=(std::initializer_list<float> values) {
    Assign(values.begin(), values.end());
    return *this;
  }
  void assign(size_t count, float value) {
    clear();
    reserve(count);
    std::fill_n(data(), count, value);
    SetSize(count);
  }

  size_t size() const { return bits_ & ~kHeapBit; }
  size_t capacity() const { return OnHeap() ? HeapCapacity() : kInline; }
  bool empty() const { return size() == 0; }
  const float* data() const { return OnHeap() ? Heap() : inline_; }
  float* data() { return OnHeap() ? Heap() : inline_; }
  float operator[](size_t index) const { return data()[index]; }
  float& operator[](size_t index) { return data()[index]; }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size(); }

  void clear() { bits_ &= kHeapBit; }
  // Room for at least that many, keeping the values.
  void reserve(size_t count) {
    if (count <= capacity()) return;
    auto* grown = new float[count];
    std::copy_n(data(), size(), grown);
    if (OnHeap()) delete[] Heap();
    const auto capacity = static_cast<uint32_t>(count);
    std::memcpy(&inline_[0], &capacity, sizeof capacity);
    std::memcpy(&inline_[1], &grown, sizeof grown);
    bits_ |= kHeapBit;
  }
  // Grows to twice its length plus 10 when full.
  void push_back(float value) {
    // One test of where the values are on the path that does not grow.
    if (OnHeap()) {
      const uint32_t n = bits_ & ~kHeapBit;
      if (n != HeapCapacity()) [[likely]] {
        Heap()[n] = value;
        ++bits_;
        return;
      }
    } else if (bits_ != kInline) [[likely]] {
      inline_[bits_] = value;
      ++bits_;
      return;
    }
    Grow(value);
  }

 private:
  static constexpr uint32_t kInline = 3;
  static constexpr uint32_t kHeapBit = 0x80000000u;
  bool OnHeap() const { return (bits_ & kHeapBit) != 0; }
  // On the heap, the inline room holds the capacity, then the address.
  float* Heap() const {
    float* heap;
    std::memcpy(&heap, &inline_[1], sizeof heap);
    return heap;
  }
  uint32_t HeapCapacity() const {
    uint32_t capacity;
    std::memcpy(&capacity, &inline_[0], sizeof capacity);
    return capacity;
  }
  // push_back when full.
  __attribute__((noinline)) void Grow(float value) {
    const size_t n = size();
    reserve(n * 2 + 10);
    data()[n] = value;
    ++bits_;
  }
  void SetSize(size_t count) { bits_ = (bits_ & kHeapBit) | static_cast<uint32_t>(count); }
  template <class It>
  void Assign(It first, It last) {
    clear();
    reserve(static_cast<size_t>(last - first));
    std::copy(first, last, data());
    SetSize(static_cast<size_t>(last - first));
  }

  uint32_t bits_ = 0;  // the size, and kHeapBit once the values moved to the heap
  float inline_[kInline] = {};
};
static_assert(sizeof(SubstepVoltages) == 16);
