#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class Ref;

// Element types that may be moved by copying their bytes: a growing large
// vector of them is resized in place by the allocator instead of copied.
template <class T>
struct IsRelocatable : std::is_trivially_copyable<T> {};
template <class U>
struct IsRelocatable<Ref<U>> : std::true_type {};

// A vector that keeps its first N elements inside itself, so the small
// scopes and argument lists of every call need no allocation. Only what the
// interpreter uses of std::vector is here.
template <class T, size_t N>
class SmallVector {
 public:
  SmallVector() = default;
  SmallVector(const SmallVector& o) { Append(o); }
  SmallVector& operator=(const SmallVector& o) {
    if (this != &o) {
      clear();
      Append(o);
    }
    return *this;
  }
  ~SmallVector() {
    clear();
    if (data_ != Inline()) Free(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(size_t n) {
    if (n <= capacity_) return;
    if constexpr (kRelocatable) {
      if (data_ != Inline()) {
        void* grown = std::realloc(static_cast<void*>(data_), n * sizeof(T));
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = n;
        return;
      }
    }
    T* grown = static_cast<T*>(Allocate(n * sizeof(T)));
    for (size_t i = 0; i < size_; ++i) {
      new (grown + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (data_ != Inline()) Free(data_);
    data_ = grown;
    capacity_ = n;
  }
  __attribute__((always_inline)) void push_back(T value) {
    if (__builtin_expect(size_ == capacity_, 0)) Grow();
    new (data_ + size_) T(std::move(value));
    ++size_;
  }
  void pop_back() { data_[--size_].~T(); }
  __attribute__((noinline)) void Grow() { reserve(capacity_ * 2 + 4); }
  void clear() {
    // Destroyed from the back after the size drops, so a destructor that
    // looks at this vector sees only live elements.
    while (size_ > 0) pop_back();
  }
  void insert(size_t at, T value) {
    push_back(std::move(value));
    for (size_t i = size_ - 1; i > at; --i) std::swap(data_[i], data_[i - 1]);
  }
  void erase(size_t at) {
    for (size_t i = at; i + 1 < size_; ++i) std::swap(data_[i], data_[i + 1]);
    pop_back();
  }
  void resize(size_t n) {
    while (size_ > n) pop_back();
    while (size_ < n) push_back(T());
  }

 private:
  static constexpr bool kRelocatable = IsRelocatable<T>::value;
  static void* Allocate(size_t bytes) {
    if constexpr (kRelocatable) {
      void* p = std::malloc(bytes);
      if (!p) throw std::bad_alloc();
      return p;
    } else {
      return ::operator new(bytes);
    }
  }
  static void Free(void* p) {
    if constexpr (kRelocatable)
      std::free(p);
    else
      ::operator delete(p);
  }
  T* Inline() { return reinterpret_cast<T*>(inline_); }
  void Append(const SmallVector& o) {
    reserve(o.size_);
    for (const T& v : o) push_back(v);
  }
  alignas(T) unsigned char inline_[N * sizeof(T)];
  T* data_ = Inline();
  size_t size_ = 0;
  size_t capacity_ = N;
};
