// A deliberately plain second implementation of the distance module's
// numerics, written for the tests only: array-of-structs records, growable
// per-vertex lists, the walk, heap and march in their literal order and no
// attempt at speed. The production core is compared with it bit for bit.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

constexpr double FAR_DISTANCE = 9999999.0;
constexpr double HEAP_SENTINEL = -9999999.0;
constexpr int32_t NO_VERTEX = -1;
constexpr int32_t MAX_VERTEX_ANGLES = 31;
constexpr int32_t MAX_VERTEX_NEIGHBOURS = 95;
// An unfolding walk ends with nothing written after this many candidates
// without a split; the production walk uses the same bound.
constexpr int32_t DEFAULT_UNFOLDING_STEP_LIMIT = 1000000;
// All walks of one build share a budget of base + perFace * faceCount
// candidates: a walk may test no more than what is left of it, but always at
// least WALK_STEP_FLOOR, and never more than the step limit. The production
// build uses the same rule.
constexpr int64_t WALK_BUDGET_BASE = 65536;
constexpr int64_t WALK_BUDGET_PER_FACE = 8;
constexpr int32_t WALK_STEP_FLOOR = 4;

struct Angle {
  double cosine = 0;
  double sineSquared = 0;
  int32_t vertexA = NO_VERTEX;
  int32_t vertexB = NO_VERTEX;
  double lengthA = 0;
  double lengthB = 0;
  double slopeA = 0;
  double slopeB = 0;
  double lengthASquared = 0;
  double lengthBSquared = 0;
  double quadA = 0;
  double quadB = 0;
  double offsetA = 0;
  double offsetB = 0;
};

struct Triangle {
  int32_t vertices[3];
};

// Lists grow without bound where the limits of the unfolding do not apply,
// so a vertex with any number of faces keeps all of them.
struct Vertex {
  double x = 0, y = 0, z = 0;
  double distance = 0;
  std::vector<int32_t> triangles;
  std::vector<Angle> angles;
  std::vector<int32_t> neighbours;
};

struct HeapEntry {
  double key;
  int32_t vertex;
};

struct TrialHeap {
  std::vector<int32_t> positions;
  int32_t size = 0;
  std::vector<HeapEntry> entries;  // slot 0 holds the sentinel key
};

struct BuildOptions {
  bool splitObtuseAngles = true;  // false: obtuse corners get no records at all
  int32_t unfoldingStepLimit = DEFAULT_UNFOLDING_STEP_LIMIT;
  bool stopRepeatingWalks = true;  // false: a walk whose state repeats runs on to its limit
  int64_t walkBudgetBase = WALK_BUDGET_BASE;
  int64_t walkBudgetPerFace = WALK_BUDGET_PER_FACE;
};

// What the unfolding walks did while a mesh was built.
struct UnfoldingStats {
  int64_t obtuseCorners = 0;
  int64_t splits = 0;
  int64_t endedAtBoundary = 0;
  int64_t endedHopeless = 0;  // g zero or not a number, or a candidate not a number
  int64_t endedAtStepLimit = 0;
  int64_t endedPeriodic = 0;     // the walk's whole state came back: it would go round for ever
  int64_t endedShortened = 0;    // at a limit the spent budget had lowered
  int64_t candidatesTested = 0;  // by all walks together
  int32_t longestSplitWalk = 0;  // steps of the longest walk that found a split vertex
  int32_t longestWalk = 0;
};

struct Mesh {
  std::vector<Triangle> triangleArray;
  std::vector<Vertex> vertexArray;
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  TrialHeap heap;
  BuildOptions options;
  int64_t walkBudgetLeft = 0;
  UnfoldingStats stats;
};

enum class EventKind { PUSH, LOWER, POP };

// One change of the heap during a march, for tests of the order of events.
struct MarchEvent {
  EventKind kind;
  int32_t vertex;
  double key;
};

double angleCosine(const std::vector<Vertex>& vertexArray, int32_t v, int32_t a, int32_t b);
double vertexDistance(const std::vector<Vertex>& vertexArray, int32_t a, int32_t b);

void computeAngleCoefficients(Angle* angle);

// faces: faceCount-by-3, column-major, indices already known to be valid.
void meshBuild(Mesh* mesh, const double* x, const double* y, const double* z, const int32_t* faces,
               int32_t vertexCount, int32_t faceCount, BuildOptions options = BuildOptions());

bool findTriangleAcrossEdge(const Mesh& mesh, int32_t excludedFace, int32_t a, int32_t b,
                            int32_t* face, int32_t* third);
void splitObtuseAngle(Mesh* mesh, int32_t face, int32_t corner, int32_t nextVertex,
                      int32_t previousVertex);
void buildAngleRecords(Mesh* mesh);

void heapReset(TrialHeap* heap);
void heapPush(TrialHeap* heap, double key, int32_t vertex);
void heapSiftUp(TrialHeap* heap, int32_t slot);
void heapSiftDown(TrialHeap* heap, int32_t slot);
void heapPop(TrialHeap* heap);

double twoPointUpdate(const Mesh& mesh, const Angle& angle);

// One march; resets the heap first. Distances end up in vertexArray[i].distance.
void propagateFront(Mesh* mesh, const double* initialValues, std::vector<MarchEvent>* events = nullptr);

// Convenience: march and return every vertex's distance.
std::vector<double> marchDistances(Mesh* mesh, const std::vector<double>& initialValues);

}  // namespace reference
