// Binary min-heap of trial vertices keyed by tentative distance, with a
// per-vertex slot index (-1 far, 0 accepted, k >= 1 in slot k).
#pragma once

#include <cstdint>

constexpr double HEAP_SENTINEL = -9999999.0;

struct HeapEntry {
  double key;
  int32_t vertex;
};

struct TrialHeap {
  int32_t* positions;  // vertexCount
  int32_t size;
  HeapEntry* entries;  // vertexCount + 1; slot 0 holds the sentinel key
};

bool heapCreate(TrialHeap* heap, int32_t vertexCount);  // false: out of memory, nothing held
void heapDestroy(TrialHeap* heap);
void heapReset(TrialHeap* heap);
void heapPush(TrialHeap* heap, double key, int32_t vertex);
void heapSiftUp(TrialHeap* heap, int32_t slot);
void heapSiftDown(TrialHeap* heap, int32_t slot);
void heapPop(TrialHeap* heap);
