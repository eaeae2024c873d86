// Binary min-heap of trial vertices keyed by tentative distance, with every
// vertex's position: HEAP_NEVER_PUSHED, its slot k >= 1 while in the heap,
// or HEAP_REMOVED once popped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/owned_array.h"

namespace meshdist {

constexpr double HEAP_SENTINEL = -9999999.0;
constexpr int32_t HEAP_NEVER_PUSHED = -1;
constexpr int32_t HEAP_REMOVED = 0;

struct HeapEntry {
  double key;
  int32_t vertex;
  int32_t listsStart;  // where the vertex's lists begin in the mesh's stream (0 for users without one)
};

struct TrialHeap {
  OwnedArray<int32_t> positions;  // vertexCount; read by the march, written only here
  int32_t size = 0;
  OwnedArray<HeapEntry> entries;  // vertexCount + 1; slot 0 holds the sentinel key

  explicit operator bool() const noexcept { return static_cast<bool>(entries); }
};

TrialHeap obtainHeap(int32_t vertexCount) noexcept;  // empty when out of memory
size_t heapBytes(int32_t vertexCount);  // what obtainHeap holds
void heapReset(TrialHeap* heap);
inline void heapMarkNeverPushed(TrialHeap* heap, int32_t vertex);
inline void heapPush(TrialHeap* heap, double key, int32_t vertex, int32_t listsStart = 0);
inline void heapSiftUp(TrialHeap* heap, int32_t slot);
inline void heapSiftDown(TrialHeap* heap, int32_t slot);
inline void heapPop(TrialHeap* heap);

// The operations of the march are defined here so that they inline into it.
// Comparisons are plain double comparisons; a not-a-number key compares false
// and so never rises and never displaces a child.

inline void heapSiftUp(TrialHeap* heap, int32_t slot) {
  HeapEntry* entries = heap->entries.get();
  int32_t* positions = heap->positions.get();
  const HeapEntry moving = entries[slot];
  int32_t k = slot;
  // The bound k > 1 only matters for keys below the sentinel (down to
  // -infinity): they stop in slot 1 instead of passing into slot 0. For every
  // other key the sentinel already ends the loop at slot 1.
  while (k > 1 && entries[k / 2].key > moving.key) {
    entries[k] = entries[k / 2];
    positions[entries[k].vertex] = k;
    k /= 2;
  }
  entries[k] = moving;
  positions[moving.vertex] = k;
}

inline void heapMarkNeverPushed(TrialHeap* heap, int32_t vertex) { heap->positions[vertex] = HEAP_NEVER_PUSHED; }

inline void heapPush(TrialHeap* heap, double key, int32_t vertex, int32_t listsStart) {
  heap->size += 1;
  heap->entries[heap->size] = HeapEntry{key, vertex, listsStart};
  heap->positions[vertex] = heap->size;
  heapSiftUp(heap, heap->size);
}

inline void heapSiftDown(TrialHeap* heap, int32_t slot) {
  HeapEntry* entries = heap->entries.get();
  int32_t* positions = heap->positions.get();
  const int32_t size = heap->size;
  const HeapEntry moving = entries[slot];
  int32_t k = slot;
  int32_t child = 2 * k;
  while (child <= size) {
    // The smaller child (the left one on a tie or without a right one),
    // chosen without a branch: which child wins is a coin toss to the
    // branch predictor, and a mispredicted branch per level costs more
    // than the comparison.
    const int32_t right = child < size ? child + 1 : child;
    child += static_cast<int32_t>(entries[child].key > entries[right].key);
    if (entries[child].key >= moving.key) break;
    entries[k] = entries[child];
    positions[entries[k].vertex] = k;
    k = child;
    child = 2 * k;
  }
  entries[k] = moving;
  positions[moving.vertex] = k;
}

inline void heapPop(TrialHeap* heap) {
  HeapEntry* entries = heap->entries.get();
  heap->positions[entries[1].vertex] = HEAP_REMOVED;
  if (heap->size > 1) {
    entries[1] = entries[heap->size];
    heap->positions[entries[1].vertex] = 1;
    heap->size -= 1;
    heapSiftDown(heap, 1);
  } else {
    heap->size = 0;
  }
}

}  // namespace meshdist
