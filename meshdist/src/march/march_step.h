// One step of the march and the two-point update it makes, defined here so
// that they inline into the march (front_propagation.cpp); tests run them
// one at a time on meshes whose every step is known.
#pragma once

#include <cmath>
#include <cstdint>

#include "march/march_state.h"
#include "march/trial_heap.h"
#include "mesh/mesh_record.h"
#include "mesh/mesh_stream.h"

namespace meshdist {

// The two-point update through one record from its far vertices' distances
// ta (vertexA) and tb (vertexB): the upwind root, or FAR_DISTANCE. It is
// written without branches, so that the updates of
// one step overlap: each operand is chosen by the sign test first, and every
// value is then computed by exactly the operations of its own case.
// d >= 0 (TA the smaller): s = slopeB*d, e = d*d + offsetB, q = 2*quadB,
//   tests -(2d) >= t*slopeB and 2d >= (t - d)*slopeA, result t + TA.
// otherwise (TB the smaller, or d not a number): s = -(slopeA*d),
//   e = d*d + offsetA, q = 2*quadA, tests 2d >= t*slopeA and
//   -(2d) >= (t + d)*slopeB, result t + TB.
inline double twoPointUpdate(const AngleCoefficients& angle, double ta, double tb) {
  const double d = tb - ta;
  const bool aSmaller = d >= 0;
  const double slopeNear = aSmaller ? angle.slopeB : angle.slopeA;
  const double slopeFar = aSmaller ? angle.slopeA : angle.slopeB;
  const double product = slopeNear * d;
  const double s = aSmaller ? product : -product;
  const double e = d * d + (aSmaller ? angle.offsetB : angle.offsetA);
  const double q = 2.0 * (aSmaller ? angle.quadB : angle.quadA);
  const double delta = s * s - (2.0 * e) * q;
  const bool real = delta >= 0;
  const double t = (std::sqrt(real ? delta : 0.0) - s) / q;
  const double twiceD = 2.0 * d;
  const double firstLeft = aSmaller ? -twiceD : twiceD;
  const double secondLeft = aSmaller ? twiceD : -twiceD;
  const double shifted = aSmaller ? t - d : t + d;
  const bool upwind = real && firstLeft >= t * slopeNear && secondLeft >= shifted * slopeFar;
  return upwind ? t + (aSmaller ? ta : tb) : FAR_DISTANCE;
}

constexpr int32_t LOOKAHEAD_SLOTS = 7;
constexpr int32_t STREAM_LINES = 6;
static_assert(16 * STREAM_LINES <= STREAM_SLACK_WORDS, "read-ahead stays inside the stream");

// Asks for the start of a vertex's lists (most have under 96 words).
inline void prefetchStream(const int32_t* words) {
  for (int32_t line = 0; line < STREAM_LINES; ++line) __builtin_prefetch(words + 16 * line);
}

// One step of the march: the vertex in heap slot 1 updates its neighbours,
// then whatever entry is in slot 1 afterwards is removed. Requires a
// non-empty heap.
inline void acceptFrontVertex(const Mesh* mesh, MarchState* state) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  const int32_t* positions = heap->positions.get();
  const AngleShape* shapes = mesh->angleShapes.get();
  const int32_t* stream = mesh->stream.get();

  // The current vertex keeps its slot (and a position of at least 1) while
  // its neighbours are updated.
  const int32_t u = heap->entries[1].vertex;
  const int32_t* const header = stream + heap->entries[1].listsStart;
  const int32_t* entry = streamEntries(header);
  const int32_t* const entriesEnd = streamEntriesEnd(header);
  const int32_t* link = streamLinks(header);
  const int32_t* const linksEnd = streamLinksEnd(header);
  // The next current vertex is most likely a child of slot 1, or one below.
  for (int32_t k = 2; k <= LOOKAHEAD_SLOTS && k <= heap->size; ++k) prefetchStream(stream + heap->entries[k].listsStart);
  // Ask for every record and neighbour state the step may read at once, so
  // that their cache misses overlap instead of following one another.
  for (const int32_t* ahead = link; ahead != linksEnd; ahead += LINK_WORDS) {
    __builtin_prefetch(shapes + linkRecord(ahead));
  }
  if (heap->size >= 3) {
    const int32_t* next = stream + heap->entries[heap->entries[2].key > heap->entries[3].key ? 3 : 2].listsStart;
    const int32_t* const nextEnd = streamLinksEnd(next);
    for (const int32_t* nextLink = streamLinks(next); nextLink != nextEnd; nextLink += LINK_WORDS) {
      __builtin_prefetch(shapes + linkRecord(nextLink));
    }
  }
  for (const int32_t* ahead = entry; ahead != entriesEnd; ahead += ENTRY_WORDS) {
    __builtin_prefetch(positions + entryNeighbour(ahead));
    __builtin_prefetch(distance + entryNeighbour(ahead));
  }
  for (; entry != entriesEnd; entry += ENTRY_WORDS) {
    const int32_t w = entryNeighbour(entry);
    const int32_t* const wLinksEnd = link + LINK_WORDS * entryLinkCount(entry);
    const int32_t p = positions[w];
    if (p == HEAP_REMOVED) {
      link = wLinksEnd;
      continue;
    }

    double t = distance[w];
    for (; link != wLinksEnd; link += LINK_WORDS) {
      const double current = distance[u];
      const double alongEdge = current + linkLength(link);
      t = alongEdge < t ? alongEdge : t;
      // u is never accepted during its own step, so the record's two-point
      // update is due exactly when its other far vertex is accepted.
      const int32_t other = linkOtherVertex(link);
      if (positions[other] != HEAP_REMOVED) continue;
      const double otherDistance = distance[other];
      const bool uIsB = linkFromVertexB(link);
      const double candidate = twoPointUpdate(angleShapeCoefficients(shapes[linkRecord(link)]),
                                              uIsB ? otherDistance : current, uIsB ? current : otherDistance);
      t = candidate < t ? candidate : t;
    }

    if (p == HEAP_NEVER_PUSHED) {
      heapPush(heap, t, w, entryListsStart(entry));
      distance[w] = t;
    } else if (heap->entries[p].key > t) {
      distance[w] = t;
      heap->entries[p].key = t;
      heapSiftUp(heap, p);
    }
  }
  heapPop(heap);
}

}  // namespace meshdist
