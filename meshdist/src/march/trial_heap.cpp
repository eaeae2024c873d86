/*
 * Allocates, sizes and empties the two arrays behind the inline heap operations.
 */
#include "march/trial_heap.h"

namespace meshdist {

TrialHeap obtainHeap(int32_t vertexCount) noexcept {
  TrialHeap heap;
  heap.entries = OwnedArray<HeapEntry>::obtain(static_cast<size_t>(vertexCount) + 1);
  if (!heap.entries) return heap;
  heap.positions = OwnedArray<int32_t>::obtain(static_cast<size_t>(vertexCount));
  // The heap's operator bool tests entries alone, so returning this half-built heap would report
  // success.
  if (!heap.positions) return TrialHeap();
  heap.entries[0].key = HEAP_SENTINEL;
  heap.entries[0].vertex = -1;
  heap.entries[0].listsStart = 0;
  return heap;
}

size_t heapBytes(int32_t vertexCount) {
  const size_t vertices = static_cast<size_t>(vertexCount);
  return (vertices + 1) * sizeof(HeapEntry) + vertices * sizeof(int32_t);
}

// Positions stay stale until the caller marks or pushes each vertex.
void heapReset(TrialHeap* heap) {
  heap->entries[0].key = HEAP_SENTINEL;
  heap->size = 0;
}

}  // namespace meshdist
