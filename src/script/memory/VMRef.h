#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

class GcObject;
class IVMObjectInterface;

// Base of everything the interpreter shares by reference. Holders count
// themselves in (script work is single-threaded, so the count is plain).
// Past a few nested destructions the last release goes through a queue, so
// dropping a long chain of cells, arrays or scopes never recurses deeply.
class VMRefCounted {
 public:
  VMRefCounted() = default;
  VMRefCounted(const VMRefCounted&) = delete;
  VMRefCounted& operator=(const VMRefCounted&) = delete;
  virtual ~VMRefCounted() = default;

  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) ReleaseLast(this);
  }
  // Number of holders.
  int32_t RefCount() const { return refs_; }

  // The script-object view of this object (arrays and native objects).
  virtual IVMObjectInterface* AsObjectInterface() { return nullptr; }
  // The collector's view; none for objects that hold no script references.
  virtual GcObject* AsGcObject() { return nullptr; }

 protected:
  // Frees the object; pooled kinds recycle their memory instead.
  virtual void Destroy() { delete this; }
  static void ReleaseLast(VMRefCounted* object) { ReleaseEntry(reinterpret_cast<uintptr_t>(object)); }
  int32_t refs_ = 0;

 private:
  friend class GcCell;
  // Frees an object or a cell (an entry as the collector's table has
  // them, see GcEntry), queued when destructions are already nested deep.
  static void ReleaseEntry(uintptr_t entry);
};

// A counted reference to a VMRefCounted object (or to nothing).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref& operator=(const Ref& o) {
    Ref(o).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Ref().Swap(*this);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Ref& o) const { return p_ == o.p_; }
  // Takes over a reference counted in already (one given up by Detach).
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Gives up the reference without releasing it.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}
