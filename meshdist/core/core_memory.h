// Allocation for the mesh core. Every block of a mesh goes through these
// functions so that running out of memory is an ordinary result (a null
// pointer) and never an exception, and so that tests can make the n-th
// allocation fail to check that a failed build releases everything.
#pragma once

#include <cstddef>
#include <cstdint>

// Null when the block cannot be obtained (or `count * size` overflows).
void* coreAllocate(size_t count, size_t size);

// Grows or shrinks a block; null (the old block untouched) on failure.
void* coreReallocate(void* block, size_t count, size_t size);

void coreRelease(void* block);

// Test hook: after `successes` more successful allocations the next
// `failures` ones fail (by default every further one), then allocations
// succeed again; a negative `successes` turns failures off.
void coreFailAllocationsAfter(int64_t successes, int64_t failures = INT64_MAX);

// The bytes of every block obtained here and not yet released (their
// requested sizes): what records report holding is tested against it.
size_t coreBytesHeld();

template <typename T>
T* coreAllocateArray(size_t count) {
  return static_cast<T*>(coreAllocate(count, sizeof(T)));
}

// An array that grows while a mesh is built; `outOfMemory` records a refused
// growth so that the builder can test once at the end of a pass.
template <typename T>
struct GrowableArray {
  T* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
};

template <typename T>
bool growableReserve(GrowableArray<T>* array, size_t capacity) {
  if (capacity <= array->capacity) return true;
  void* grown = coreReallocate(array->data, capacity, sizeof(T));
  if (!grown) return false;
  array->data = static_cast<T*>(grown);
  array->capacity = capacity;
  return true;
}

// Room for at least `needed` elements, growing by doubling.
template <typename T>
bool growableEnsure(GrowableArray<T>* array, size_t needed) {
  if (needed <= array->capacity) return true;
  size_t capacity = array->capacity < 16 ? 16 : array->capacity;
  while (capacity < needed) capacity *= 2;
  return growableReserve(array, capacity);
}

template <typename T>
bool growableAppend(GrowableArray<T>* array, const T& value) {
  if (!growableEnsure(array, array->size + 1)) return false;
  array->data[array->size++] = value;
  return true;
}

template <typename T>
void growableRelease(GrowableArray<T>* array) {
  coreRelease(array->data);
  *array = GrowableArray<T>();
}
