#include "build/angle_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "build/obtuse_unfolding.h"

namespace meshdist {
namespace {

// The walk reads faces and coordinates of neighbours scattered over the
// arrays: ask for the faces of a vertex a few turns ahead, and for the
// coordinates of the corners of a vertex a little nearer.
constexpr int32_t FACE_LOOKAHEAD = 8;
constexpr int32_t CORNER_LOOKAHEAD = 4;

void prefetchCorners(const MeshGeometry* geometry, int32_t v) {
  const int32_t* start = geometry->triangleStart.get();
  if (v + FACE_LOOKAHEAD < geometry->vertexCount) {
    const int32_t ahead = v + FACE_LOOKAHEAD;
    for (int32_t i = start[ahead]; i < start[ahead + 1]; ++i) {
      __builtin_prefetch(geometry->triangles.get() + geometry->vertexTriangles[i]);
    }
  }
  if (v + CORNER_LOOKAHEAD < geometry->vertexCount) {
    const int32_t ahead = v + CORNER_LOOKAHEAD;
    for (int32_t i = start[ahead]; i < start[ahead + 1]; ++i) {
      for (int32_t corner : geometry->triangles[geometry->vertexTriangles[i]].vertices) {
        __builtin_prefetch(geometry->coordinates.get() + corner);
      }
    }
  }
}

void walkVertexCorners(AngleBuilder* builder, int32_t v) {
  const MeshGeometry* geometry = builder->geometry;
  int32_t* mark = builder->neighbourMark.get();
  for (int32_t i = geometry->triangleStart[v]; i < geometry->triangleStart[v + 1]; ++i) {
    const int32_t face = geometry->vertexTriangles[i];
    int32_t a, b;
    triangleCorner(geometry->triangles[face], v, &a, &b);
    // Both candidates are written and those not yet in v's list kept,
    // without a branch on a test that no predictor could learn; a is marked
    // before b is tested, so that a face naming a twice adds it once.
    if (!builder->neighbours.ensure(builder->neighbours.size + 2)) {
      builder->outOfMemory = true;
      return;
    }
    int32_t* tail = builder->neighbours.data() + builder->neighbours.size;
    const size_t newA = mark[a] != v ? 1 : 0;
    tail[0] = a;
    mark[a] = v;
    const size_t newB = mark[b] != v ? 1 : 0;
    tail[newA] = b;
    mark[b] = v;
    builder->neighbours.size += newA + newB;
    builder->neighbourCount[v] += static_cast<int32_t>(newA + newB);
    // The cosine's |p| and |q| are these two lengths: each is computed once.
    const double lengthA = vertexDistance(geometry, v, a);
    const double lengthB = vertexDistance(geometry, v, b);
    const double cosine = cornerDot(geometry, v, a, b) / lengthA / lengthB;
    if (cosine < 0) {
      const int32_t stepLimit = walkStepLimit(builder->walkStepsLeft);
      const int32_t recordsBefore = builderAngleCount(builder);
      const UnfoldingResult walk = splitObtuseAngle(builder, face, v, a, b, stepLimit);
      builder->walkStepsLeft = walkStepsLeftAfter(builder->walkStepsLeft, walk.steps);
      // A split's first record names a, its second b (the second is kept
      // only if the first was); a side no record names may need an edge link.
      const int32_t kept = builderAngleCount(builder) - recordsBefore;
      if (kept == 0) builderAppendEdgeCandidate(builder, EdgeCandidate{v, a, lengthA});
      if (kept < 2) builderAppendEdgeCandidate(builder, EdgeCandidate{v, b, lengthB});
#ifdef MESHDIST_INSTRUMENTED
      if (UnfoldingStatistics* statistics = builder->statistics) {
        statistics->walks += 1;
        statistics->splits += walk.outcome == UnfoldingOutcome::SPLIT;
        statistics->stepLimitReached += walk.outcome == UnfoldingOutcome::STEP_LIMIT;
        statistics->periodic += walk.outcome == UnfoldingOutcome::PERIODIC;
        statistics->shortened += stepLimit < MAX_UNFOLDING_STEPS && walk.outcome == UnfoldingOutcome::STEP_LIMIT;
        statistics->steps += walk.steps;
        if (walk.steps > statistics->longestWalk) statistics->longestWalk = walk.steps;
      }
#endif
    } else {
      builderAppendAngle(builder, AngleSides{AngleShape{cosine, lengthA, lengthB}, a, b});
    }
  }
}

// The walk over every vertex, then the lists flattened out of the builder.
MeshStatus buildLists(AngleBuilder& builder, const MeshGeometry* geometry, AngleLists* lists) {
  builder.walkStepsLeft = walkBudget(geometry->faceCount);
  const int32_t vertexCount = geometry->vertexCount;
  for (int32_t v = 0; v < vertexCount && !builder.outOfMemory; ++v) {
    prefetchCorners(geometry, v);
    builderBeginVertex(&builder, v);
    walkVertexCorners(&builder, v);
    // Record indices are stored doubled (with the side in the low bit).
    if (builder.shapes.size > static_cast<size_t>(INT32_MAX / 2)) builder.outOfMemory = true;
  }
  if (builder.outOfMemory) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  builder.angleStart[vertexCount] = static_cast<int32_t>(builder.shapes.size);

  // Each list is its part of the walk's array, then the entries made after
  // its vertex's turn, if any.
  const size_t vertices = static_cast<size_t>(vertexCount);
  lists->vertexCount = vertexCount;
  builder.neighbourStart[vertexCount] = static_cast<int32_t>(builder.neighbours.size);
  size_t lateEntries = 0;
  for (size_t v = 0; v < vertices; ++v) {
    for (int32_t i = builder.chainHead[v]; i >= 0; i = builder.chainLinks.block[i].next) ++lateEntries;
  }
  if (lateEntries == 0) {
    // Give back the room the walk did not fill; the larger block serves as well.
    static_cast<void>(builder.neighbours.block.resize(builder.neighbours.size + 1));
    lists->neighbourStart = std::move(builder.neighbourStart);
    lists->neighbours = std::move(builder.neighbours.block);
  } else {
    if (builder.neighbours.size + lateEntries > static_cast<size_t>(INT32_MAX)) return MeshStatus::OUT_OF_MEMORY_VERTICES;
    lists->neighbourStart = OwnedArray<int32_t>::obtain(vertices + 1);
    lists->neighbours = OwnedArray<int32_t>::obtain(builder.neighbours.size + lateEntries);
    if (!lists->neighbourStart || !lists->neighbours) return MeshStatus::OUT_OF_MEMORY_VERTICES;
    int32_t filled = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
      lists->neighbourStart[v] = filled;
      const int32_t first = builder.neighbourStart[v];
      const int32_t count = builder.neighbourStart[v + 1] - first;
      std::memcpy(lists->neighbours.get() + filled, builder.neighbours.data() + first, sizeof(int32_t) * static_cast<size_t>(count));
      filled += count;
      for (int32_t i = builder.chainHead[v]; i >= 0; i = builder.chainLinks.block[i].next) {
        lists->neighbours[filled++] = builder.chainLinks.block[i].vertex;
      }
    }
    lists->neighbourStart[vertexCount] = filled;
  }

  // The records and their offsets pass over as they are.
  lists->angleStart = std::move(builder.angleStart);
  lists->shapes = std::move(builder.shapes.block);
  // Sorted by the vertex each names within its owner (the walk wrote them
  // in owner order), so that the layout finds one by a search.
  std::sort(builder.edgeCandidates.data(), builder.edgeCandidates.data() + builder.edgeCandidates.size,
            edgeCandidateBefore);
  lists->edgeCandidates = std::move(builder.edgeCandidates.block);
  lists->edgeCandidateCount = builder.edgeCandidates.size;
  lists->ends = std::move(builder.ends.block);
  return MeshStatus::OK;
}

}  // namespace

MeshStatus buildAngleRecords(const MeshGeometry* geometry, AngleLists* lists) {
  AngleBuilder builder;
  if (!builderStart(&builder, geometry)) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  return buildLists(builder, geometry, lists);
}

#ifdef MESHDIST_INSTRUMENTED
MeshStatus buildAngleRecords(const MeshGeometry* geometry, AngleLists* lists, UnfoldingStatistics* statistics) {
  AngleBuilder builder;
  if (!builderStart(&builder, geometry)) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  builder.statistics = statistics;
  return buildLists(builder, geometry, lists);
}
#endif

}  // namespace meshdist
