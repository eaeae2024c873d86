#include "front_propagation.h"

#include <cmath>

namespace {

inline double twoPointCandidate(const AngleCoefficients& angle, double ta, double tb) {
  const double d = tb - ta;
  if (d >= 0) {
    const double s = angle.slopeB * d;
    const double e = d * d + angle.offsetB;
    const double q = 2.0 * angle.quadB;
    const double delta = s * s - (2.0 * e) * q;
    if (!(delta >= 0)) return FAR_DISTANCE;
    const double t = (std::sqrt(delta) - s) / q;
    if (-(2.0 * d) >= t * angle.slopeB && 2.0 * d >= (t - d) * angle.slopeA) return t + ta;
    return FAR_DISTANCE;
  }
  const double s = -(angle.slopeA * d);
  const double e = d * d + angle.offsetA;
  const double q = 2.0 * angle.quadA;
  const double delta = s * s - (2.0 * e) * q;
  if (!(delta >= 0)) return FAR_DISTANCE;
  const double t = (std::sqrt(delta) - s) / q;
  if (2.0 * d >= t * angle.slopeA && -(2.0 * d) >= (t + d) * angle.slopeB) return t + tb;
  return FAR_DISTANCE;
}

}  // namespace

double twoPointUpdate(const AngleCoefficients& angle, double ta, double tb) {
  return twoPointCandidate(angle, ta, tb);
}

void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    const double value = initialValues[j];
    if (value >= FAR_DISTANCE) {
      distance[j] = FAR_DISTANCE;
      heap->positions[j] = -1;
    } else {
      distance[j] = value;
      heapPush(heap, value, j);
    }
  }
}

namespace {

// One step: the vertex in slot 1 updates its neighbours, then whatever entry
// is in slot 1 afterwards is removed.
inline void acceptFrontVertex(const Mesh* mesh, MarchState* state) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  const int32_t* positions = heap->positions;
  const NeighbourEntry* neighbours = mesh->neighbours;
  const AngleCoefficients* coefficients = mesh->angleCoefficients;

  // The current vertex keeps its slot (and a position of at least 1) while
  // its neighbours are updated.
  const int32_t u = heap->entries[1].vertex;
  const AngleLink* link = mesh->angleLinks + mesh->linkStart[u];
  const int32_t entryEnd = mesh->neighbourStart[u + 1];
  for (int32_t i = mesh->neighbourStart[u]; i < entryEnd; ++i) {
    const int32_t w = neighbours[i].vertex;
    const AngleLink* links = link;
    const AngleLink* linksEnd = link + neighbours[i].linkCount;
    link = linksEnd;
    const int32_t p = positions[w];
    if (p == 0) continue;

    double t = distance[w];
    for (; links != linksEnd; ++links) {
      const double alongEdge = distance[u] + links->length;
      if (t > alongEdge) t = alongEdge;
      // u is never accepted during its own step, so the record's two-point
      // update is due exactly when its other far vertex is accepted.
      const int32_t other = links->otherVertex;
      if (positions[other] != 0) continue;
      const int32_t side = links->angleSide;
      const AngleCoefficients& angle = coefficients[side >> 1];
      const double candidate = (side & 1) ? twoPointCandidate(angle, distance[other], distance[u])
                                          : twoPointCandidate(angle, distance[u], distance[other]);
      if (t > candidate) t = candidate;
    }

    if (p == -1) {
      heapPush(heap, t, w);
      distance[w] = t;
    } else if (heap->entries[p].key > t) {
      distance[w] = t;
      heap->entries[p].key = t;
      heapSiftUp(heap, p);
    }
  }
  heapPop(heap);
}

}  // namespace

void propagateStep(const Mesh* mesh, MarchState* state) { acceptFrontVertex(mesh, state); }

void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  seedFront(mesh, state, initialValues);
  while (state->heap.size != 0) acceptFrontVertex(mesh, state);
}
