// Move-only owners of the core's blocks. They never throw: an owner obtained
// when memory ran out is empty, and every owner gives its block back when it
// goes, so a failed build needs no cleanup path of its own.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "meshdist/owned.h"
#include "memory/core_memory.h"

namespace meshdist {

// An array of `count` elements: uninitialised when obtained if T is
// trivial, else default-constructed (T then never throws, and the array
// cannot be resized).
template <typename T>
class OwnedArray {
  static constexpr bool TRIVIAL = std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value;

 public:
  OwnedArray() noexcept = default;
  OwnedArray(OwnedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  OwnedArray& operator=(OwnedArray&& other) noexcept {
    if (this != &other) {
      destroy();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
    }
    return *this;
  }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  ~OwnedArray() { destroy(); }

  // Empty when the block cannot be had.
  static OwnedArray obtain(size_t count) noexcept {
    OwnedArray array;
    array.data_ = static_cast<T*>(coreAllocate(count, sizeof(T)));
    array.count_ = array.data_ ? count : 0;
    if (!TRIVIAL) {
      static_assert(TRIVIAL || std::is_nothrow_default_constructible<T>::value, "elements never throw");
      for (size_t i = 0; i < array.count_; ++i) new (array.data_ + i) T();
    }
    return array;
  }

  // Grows or shrinks the block, keeping its leading elements (an empty
  // owner obtains one). False, the block unchanged, when that fails.
  bool resize(size_t count) noexcept {
    static_assert(TRIVIAL, "the block is moved by realloc");
    void* block = coreReallocate(data_, count, sizeof(T));
    if (!block) return false;
    data_ = static_cast<T*>(block);
    count_ = count;
    return true;
  }

  // The block, resized to `count` elements of U, goes to *target (this owner
  // is then empty). False, both unchanged, when that fails.
  template <typename U>
  bool resizeInto(OwnedArray<U>* target, size_t count) noexcept {
    static_assert(TRIVIAL && OwnedArray<U>::TRIVIAL, "the block is moved by realloc");
    void* block = coreReallocate(data_, count, sizeof(U));
    if (!block) return false;
    data_ = nullptr;
    count_ = 0;
    *target = OwnedArray<U>();
    target->data_ = static_cast<U*>(block);
    target->count_ = count;
    return true;
  }

  T* get() const noexcept { return data_; }
  T& operator[](size_t i) const noexcept { return data_[i]; }
  explicit operator bool() const noexcept { return data_ != nullptr; }
  size_t count() const noexcept { return count_; }
  size_t bytes() const noexcept { return count_ * sizeof(T); }

 private:
  template <typename U>
  friend class OwnedArray;

  void destroy() noexcept {
    if (!TRIVIAL) {
      for (size_t i = 0; i < count_; ++i) data_[i].~T();
    }
    coreRelease(data_);
  }

  T* data_ = nullptr;
  size_t count_ = 0;
};

// An array that grows while a mesh is built: `size` elements in use of the
// block's count.
template <typename T>
struct GrowingArray {
  OwnedArray<T> block;
  size_t size = 0;

  T* data() const noexcept { return block.get(); }
  size_t capacity() const noexcept { return block.count(); }

  bool reserve(size_t capacity) noexcept { return capacity <= block.count() || block.resize(capacity); }

  // Room for at least `needed` elements, growing by doubling.
  bool ensure(size_t needed) noexcept {
    if (needed <= block.count()) return true;
    size_t grown = block.count() < 16 ? 16 : block.count();
    while (grown < needed) grown *= 2;
    return block.resize(grown);
  }

  bool append(const T& value) noexcept {
    if (!ensure(size + 1)) return false;
    block[size++] = value;
    return true;
  }
};

// One record of type T, constructed in a block of the core's allocator; the
// owner is empty when the block cannot be had. T's release<T> is
// releaseRecord<T>.
template <typename T, typename... Arguments>
Owned<T> obtainRecord(Arguments&&... arguments) noexcept {
  static_assert(std::is_nothrow_constructible<T, Arguments...>::value, "records never throw");
  void* block = coreAllocate(1, sizeof(T));
  if (!block) return Owned<T>();
  return Owned<T>(new (block) T(std::forward<Arguments>(arguments)...));
}

template <typename T>
void releaseRecord(T* record) noexcept {
  record->~T();
  coreRelease(record);
}

}  // namespace meshdist
