#include "march/march_state.h"

#include "meshdist/distance_maps.h"

namespace meshdist {

MarchState obtainMarchState(int32_t vertexCount, bool ownDistances) noexcept {
  MarchState state;
  state.heap = obtainHeap(vertexCount);
  if (!state.heap) return state;
  if (ownDistances) {
    state.ownDistances = OwnedArray<double>::obtain(static_cast<size_t>(vertexCount));
    if (!state.ownDistances) return MarchState();
    state.distance = state.ownDistances.get();
  }
  return state;
}

// What obtainMarchState(vertexCount, onlyTargets) holds: only a march that
// keeps target rows needs distances of its own.
size_t marchStateBytes(int32_t vertexCount, bool onlyTargets) noexcept {
  const size_t distances = onlyTargets ? static_cast<size_t>(vertexCount) * sizeof(double) : 0;
  return heapBytes(vertexCount) + distances;
}

}  // namespace meshdist
