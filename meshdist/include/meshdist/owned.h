// A move-only owner of one object of the distance core. It never throws: an
// owner is either empty (a failed build, an allocation that could not be
// had) or holds exactly one object, released when the owner goes.
#pragma once

#include <utility>

namespace meshdist {

// Releases one object of type T; every type an Owned may hold defines it.
template <typename T>
void release(T* object) noexcept;

template <typename T>
class Owned {
 public:
  Owned() noexcept = default;
  explicit Owned(T* object) noexcept : object_(object) {}
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  T* get() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Gives the object up to a caller that releases it itself.
  T* handOver() noexcept { return std::exchange(object_, nullptr); }

  void reset() noexcept {
    if (object_) release(object_);
    object_ = nullptr;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace meshdist
