/*
 * Allocates, frees and empties the trial heap. Entries have one slot more than there are vertices
 * because slot 0 holds the sentinel and real entries start at slot 1.
 */
#include "trial_heap.h"

#include "core_memory.h"

bool heapCreate(TrialHeap* heap, int32_t vertexCount) {
  heap->size = 0;
  heap->positions = nullptr;
  heap->entries = coreAllocateArray<HeapEntry>(static_cast<size_t>(vertexCount) + 1);
  if (!heap->entries) return false;
  heap->positions = coreAllocateArray<int32_t>(static_cast<size_t>(vertexCount));
  if (!heap->positions) {
    coreRelease(heap->entries);
    heap->entries = nullptr;
    return false;
  }
  heap->entries[0].key = HEAP_SENTINEL;
  heap->entries[0].vertex = -1;
  heap->entries[0].listsStart = 0;
  return true;
}

void heapDestroy(TrialHeap* heap) {
  coreRelease(heap->entries);
  coreRelease(heap->positions);
  heap->entries = nullptr;
  heap->positions = nullptr;
  heap->size = 0;
}

size_t heapBytes(int32_t vertexCount) {
  const size_t vertices = static_cast<size_t>(vertexCount);
  return (vertices + 1) * sizeof(HeapEntry) + vertices * sizeof(int32_t);
}

// Takes constant time because positions keep their old values; the caller must then mark or push
// every vertex, as seedFront does.
void heapReset(TrialHeap* heap) {
  heap->entries[0].key = HEAP_SENTINEL;
  heap->size = 0;
}
