#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A biobit's substep voltages since the last frame. A frame's usual three
// fit inside (the biobit's own cache line, which the substep writes
// anyway); more move to the heap, which is then kept, so the live step
// allocates nothing once it has had its longest frame. Read like a vector.
class SubstepVoltages {
 public:
  SubstepVoltages() = default;
  ~SubstepVoltages() {
    if (OnHeap()) delete[] heap_;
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
    size_ = static_cast<uint32_t>(count);
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  const float* data() const { return OnHeap() ? heap_ : inline_; }
  float* data() { return OnHeap() ? heap_ : inline_; }
  float operator[](size_t index) const { return data()[index]; }
  float& operator[](size_t index) { return data()[index]; }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size_; }

  void clear() { size_ = 0; }
  // Room for at least that many, keeping the values.
  void reserve(size_t count) {
    if (count <= capacity_) return;
    auto* grown = new float[count];
    std::copy_n(data(), size_, grown);
    if (OnHeap()) delete[] heap_;
    heap_ = grown;
    capacity_ = static_cast<uint32_t>(count);
  }
  // Grows to twice its length plus 10 when full.
  void push_back(float value) {
    if (size_ == capacity_) [[unlikely]]
      reserve(size_ * 2 + 10);
    data()[size_++] = value;
  }

 private:
  static constexpr uint32_t kInline = 4;
  bool OnHeap() const { return capacity_ > kInline; }
  template <class It>
  void Assign(It first, It last) {
    clear();
    reserve(static_cast<size_t>(last - first));
    std::copy(first, last, data());
    size_ = static_cast<uint32_t>(last - first);
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  union {
    float inline_[kInline];
    float* heap_;
  };
};
