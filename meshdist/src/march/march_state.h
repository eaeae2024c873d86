// The working state of one march: every vertex's distance and the trial
// heap. The mesh is only read, so marches on separate states may run at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "march/trial_heap.h"
#include "memory/owned_array.h"

namespace meshdist {

struct MarchState {
  double* distance = nullptr;  // vertexCount values: ownDistances, or the caller's
  TrialHeap heap;
  OwnedArray<double> ownDistances;

  explicit operator bool() const noexcept { return static_cast<bool>(heap); }
};

// A state for vertexCount vertices; empty when out of memory. With
// ownDistances it holds distances of its own; without, `distance` is left
// null for the caller to point at vertexCount values of its own before each
// march.
MarchState obtainMarchState(int32_t vertexCount, bool ownDistances = true) noexcept;

}  // namespace meshdist
