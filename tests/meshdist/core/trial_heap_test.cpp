// The trial heap: slot and position bookkeeping, tie rules, the sentinel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "march/trial_heap.h"

namespace {

using namespace meshdist;

// An empty heap for vertexCount vertices, none of them pushed yet.
TrialHeap emptyHeap(int32_t vertexCount) {
  TrialHeap heap = obtainHeap(vertexCount);
  EXPECT_TRUE(heap);
  heapReset(&heap);
  // heapReset leaves the positions alone, so each vertex must be marked here before its position
  // can be read.
  for (int32_t v = 0; v < vertexCount; ++v) heapMarkNeverPushed(&heap, v);
  return heap;
}

// Walks the slots from 1 to size, where slot k has its parent at k / 2, and checks that each
// entry's vertex points back to its slot.
void expectConsistent(const TrialHeap& heap) {
  EXPECT_EQ(heap.entries[0].key, HEAP_SENTINEL);
  for (int32_t k = 1; k <= heap.size; ++k) {
    EXPECT_EQ(heap.positions[heap.entries[k].vertex], k) << "slot " << k;
    // Slot 1 is not compared with slot 0, since a real key may lie below the sentinel. Pairs with
    // a not-a-number key are skipped because EXPECT_LE fails on them whatever their order.
    if (k > 1 && !std::isnan(heap.entries[k].key) && !std::isnan(heap.entries[k / 2].key)) {
      EXPECT_LE(heap.entries[k / 2].key, heap.entries[k].key) << "slot " << k;
    }
  }
}

TEST(TrialHeap, PushIntoEmptyHeapAndPopTheOnlyEntry) {
  TrialHeap held = emptyHeap(3);
  heapPush(&held, 2.5, 1);
  EXPECT_EQ(held.size, 1);
  EXPECT_EQ(held.entries[1].vertex, 1);
  EXPECT_EQ(held.positions[1], 1);
  heapPop(&held);
  EXPECT_EQ(held.size, 0);
  EXPECT_EQ(held.positions[1], HEAP_REMOVED);
  EXPECT_EQ(held.positions[0], HEAP_NEVER_PUSHED);
}

// The tie rules of pushes and pops: worked_examples_test.cpp, through the
// core's heap and the reference's.
TEST(TrialHeap, DecreasedEntryStaysBelowAnEqualParent) {
  TrialHeap heap = emptyHeap(3);
  heapPush(&heap, 1.0, 0);
  heapPush(&heap, 1.0, 1);
  heapPush(&heap, 3.0, 2);
  // Slot 3's parent is slot 1, whose key is also 1.0, so the sift must leave vertex 2 where it is.
  heap.entries[3].key = 1.0;
  heapSiftUp(&heap, 3);
  EXPECT_EQ(heap.entries[3].vertex, 2);
  expectConsistent(heap);
}


TEST(TrialHeap, DrainYieldsNonDecreasingKeys) {
  const int32_t n = 200;
  TrialHeap held = emptyHeap(n);
  uint64_t state = 12345;
  std::vector<double> keys(n);
  for (int32_t v = 0; v < n; ++v) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // 200 keys share the 50 values 0 to 49, so ties are certain.
    keys[v] = static_cast<double>((state >> 33) % 50);  // many ties
    heapPush(&held, keys[v], v);
  }
  // Lower some keys as the march does.
  for (int32_t v = 0; v < n; v += 7) {
    // Later pushes may have moved the vertex, so its slot is looked up. A lowered key can only
    // break the order with its parent, hence the sift up.
    const int32_t slot = held.positions[v];
    keys[v] -= 10.0;
    held.entries[slot].key = keys[v];
    heapSiftUp(&held, slot);
  }
  expectConsistent(held);
  double last = HEAP_SENTINEL;
  for (int32_t popped = 0; popped < n; ++popped) {
    // Copied because the pop changes slot 1. Comparing with keys[top.vertex] shows that key and
    // vertex moved together.
    const HeapEntry top = held.entries[1];
    EXPECT_EQ(top.key, keys[top.vertex]);
    EXPECT_LE(last, top.key);
    last = top.key;
    heapPop(&held);
    expectConsistent(held);
  }
  for (int32_t v = 0; v < n; ++v) EXPECT_EQ(held.positions[v], HEAP_REMOVED);
}

TEST(TrialHeap, KeysAtOrBelowTheSentinelNeverEnterSlotZero) {
  for (double low : {HEAP_SENTINEL, -1e300, -HUGE_VAL}) {
    TrialHeap held = emptyHeap(4);
    heapPush(&held, 0.0, 0);
    heapPush(&held, 1.0, 1);
    heapPush(&held, low, 2);
    expectConsistent(held);
    EXPECT_EQ(held.entries[1].vertex, 2);
    EXPECT_EQ(held.positions[2], 1);
    // Starts in slot 4, passes key 1.0 in slot 2 and stops there under vertex 2.
    heapPush(&held, low, 3);  // an equal key stays below
    EXPECT_EQ(held.entries[1].vertex, 2);
    expectConsistent(held);
  }
}

TEST(TrialHeap, NotANumberKeyNeverRisesAndDrainEnds) {
  TrialHeap held = emptyHeap(3);
  heapPush(&held, 1.0, 0);
  heapPush(&held, NAN, 1);
  heapPush(&held, 0.5, 2);
  // The NAN stayed in slot 2 under 1.0, while 0.5 rose from slot 3 to slot 1 without touching it.
  EXPECT_EQ(held.positions[1], 2);
  expectConsistent(held);
  int32_t pops = 0;
  while (held.size > 0) {
    heapPop(&held);
    expectConsistent(held);
    ++pops;
  }
  EXPECT_EQ(pops, 3);
}

TEST(TrialHeap, ResetEmptiesButLeavesPositions) {
  TrialHeap held = emptyHeap(2);
  heapPush(&held, 1.0, 0);
  heapPush(&held, 2.0, 1);
  heapPop(&held);
  heapReset(&held);
  EXPECT_EQ(held.size, 0);
  EXPECT_EQ(held.entries[0].key, HEAP_SENTINEL);
  EXPECT_EQ(held.positions[0], HEAP_REMOVED);
  // The pop moved vertex 1 to slot 1, and that position outlives the reset although the heap is
  // empty.
  EXPECT_EQ(held.positions[1], 1);
}

}  // namespace
