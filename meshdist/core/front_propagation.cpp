#include "front_propagation.h"

#include <cmath>
#include <cstring>

#include "core_memory.h"

namespace {

// The two-point update written without branches, so that the updates of
// one step overlap: each operand is chosen by the sign test first, and every
// value is then computed by exactly the operations of its own case.
// d >= 0 (TA the smaller): s = slopeB*d, e = d*d + offsetB, q = 2*quadB,
//   tests -(2d) >= t*slopeB and 2d >= (t - d)*slopeA, result t + TA.
// otherwise (TB the smaller, or d not a number): s = -(slopeA*d),
//   e = d*d + offsetA, q = 2*quadA, tests 2d >= t*slopeA and
//   -(2d) >= (t + d)*slopeB, result t + TB.
inline double twoPointCandidate(const AngleCoefficients& angle, double ta, double tb) {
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

}  // namespace

double twoPointUpdate(const AngleCoefficients& angle, double ta, double tb) {
  return twoPointCandidate(angle, ta, tb);
}

bool marchStateCreate(MarchState* state, int32_t vertexCount) {
  state->distance = coreAllocateArray<double>(static_cast<size_t>(vertexCount));
  if (!state->distance) {
    state->heap = TrialHeap{nullptr, 0, nullptr};
    return false;
  }
  if (!heapCreate(&state->heap, vertexCount)) {
    coreRelease(state->distance);
    state->distance = nullptr;
    return false;
  }
  return true;
}

void marchStateDestroy(MarchState* state) {
  heapDestroy(&state->heap);
  coreRelease(state->distance);
  state->distance = nullptr;
}

size_t marchStateBytes(int32_t vertexCount) {
  return static_cast<size_t>(vertexCount) * sizeof(double) + heapBytes(vertexCount);
}

void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    const double value = initialValues[j];
    if (value >= FAR_DISTANCE) {
      distance[j] = FAR_DISTANCE;
      heap->positions[j] = -1;
    } else {
      distance[j] = value;
      heapPushTagged(heap, value, j, mesh->streamStart[j]);
    }
  }
}

namespace {

constexpr int32_t LOOKAHEAD_SLOTS = 7;
constexpr int32_t STREAM_LINES = 6;
static_assert(16 * STREAM_LINES <= STREAM_SLACK_WORDS, "read-ahead stays inside the stream");

// Asks for the start of a vertex's lists (most have under 96 words).
inline void prefetchStream(const int32_t* words) {
  for (int32_t line = 0; line < STREAM_LINES; ++line) __builtin_prefetch(words + 16 * line);
}

inline double linkLength(const int32_t* link) {
  double length;
  std::memcpy(&length, link + 2, sizeof(double));
  return length;
}

// One step: the vertex in slot 1 updates its neighbours, then whatever entry
// is in slot 1 afterwards is removed.
inline void acceptFrontVertex(const Mesh* mesh, MarchState* state) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  const int32_t* positions = heap->positions;
  const AngleShape* shapes = mesh->angleShapes;
  const int32_t* stream = mesh->stream;

  // The current vertex keeps its slot (and a position of at least 1) while
  // its neighbours are updated.
  const int32_t u = heap->entries[1].vertex;
  const int32_t* const header = stream + heap->entries[1].tag;
  const int32_t* entry = header + STREAM_HEADER_WORDS;
  const int32_t* const entriesEnd = entry + ENTRY_WORDS * header[0];
  const int32_t* link = entriesEnd;
  const int32_t* const linksEnd = link + LINK_WORDS * header[1];
  // The next current vertex is most likely a child of slot 1, or one below.
  for (int32_t k = 2; k <= LOOKAHEAD_SLOTS && k <= heap->size; ++k) prefetchStream(stream + heap->entries[k].tag);
  // Ask for every record and neighbour state the step may read at once, so
  // that their cache misses overlap instead of following one another.
  for (const int32_t* ahead = link; ahead != linksEnd; ahead += LINK_WORDS) {
    __builtin_prefetch(shapes + (ahead[1] >> 1));
  }
  if (heap->size >= 3) {
    const int32_t* next = stream + heap->entries[heap->entries[2].key > heap->entries[3].key ? 3 : 2].tag;
    const int32_t* nextLink = next + STREAM_HEADER_WORDS + ENTRY_WORDS * next[0];
    const int32_t* const nextEnd = nextLink + LINK_WORDS * next[1];
    for (; nextLink != nextEnd; nextLink += LINK_WORDS) __builtin_prefetch(shapes + (nextLink[1] >> 1));
  }
  for (const int32_t* ahead = entry; ahead != entriesEnd; ahead += ENTRY_WORDS) {
    __builtin_prefetch(positions + ahead[0]);
    __builtin_prefetch(distance + ahead[0]);
  }
  for (; entry != entriesEnd; entry += ENTRY_WORDS) {
    const int32_t w = entry[0];
    const int32_t* const wLinksEnd = link + LINK_WORDS * entry[1];
    const int32_t p = positions[w];
    if (p == 0) {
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
      const int32_t other = link[0];
      if (positions[other] != 0) continue;
      const int32_t side = link[1];
      const double otherDistance = distance[other];
      const bool uIsB = side & 1;
      const double candidate = twoPointCandidate(angleShapeCoefficients(shapes[side >> 1]), uIsB ? otherDistance : current,
                                                 uIsB ? current : otherDistance);
      t = candidate < t ? candidate : t;
    }

    if (p == -1) {
      heapPushTagged(heap, t, w, entry[2]);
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

void propagateFrontFromVertex(const Mesh* mesh, MarchState* state, int32_t source) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    distance[j] = FAR_DISTANCE;
    heap->positions[j] = -1;
  }
  distance[source] = 0.0;
  heapPushTagged(heap, 0.0, source, mesh->streamStart[source]);
  while (heap->size != 0) acceptFrontVertex(mesh, state);
}
