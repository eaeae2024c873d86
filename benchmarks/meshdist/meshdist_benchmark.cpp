// Speed and memory of the meshdist core on generated meshes.
//
// For every mesh (unit icospheres of 40k, 160k, 650k and 2.6M vertices and a
// jittered planar grid of 260k vertices) these are timed, one thread:
//   construct/<mesh>  buildMesh and the mesh's release
//   march/<mesh>      propagateFront from one source vertex
//   dijkstra/<mesh>   the same seeding and heap drain over the plain edge graph
//                     (CSR adjacency, edge lengths precomputed) with the same
//                     TrialHeap functions, as a floor for what a march can cost
//   paired/<mesh>     one march and one Dijkstra back to back per iteration,
//                     for a march/Dijkstra ratio that the machine's load
//                     disturbs less
// A march does strictly more work per accepted vertex than Dijkstra, so the
// ratio of the two shows what the update arithmetic and memory traffic cost.
// A summary table with the ratios and the target figures follows the run.
//
// Run:  build/benchmarks/meshdist/meshdist_benchmark [--benchmark_filter=...]
//       (or scripts/bench.sh, which builds first). Use --benchmark_repetitions=N
//       on a busy machine: the summary keeps the fastest run of each benchmark.
//
// Besides the public face this reads two internal headers of the core:
// march/front_propagation.h (one march on a working state kept between
// iterations, so that a march is timed without obtaining its state) and
// march/trial_heap.h (the heap that the Dijkstra floor drains).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "benchmark_meshes.h"
#include "march/front_propagation.h"
#include "march/march_state.h"
#include "march/trial_heap.h"
#include "mesh/mesh_record.h"
#include "meshdist/distance_maps.h"
#include "meshdist/mesh.h"

namespace {

using namespace meshdist;

constexpr double MARCH_TARGET_VERTICES_PER_SECOND = 6.0e6;
constexpr double MARCH_TO_DIJKSTRA_TARGET = 2.0;
constexpr double CONSTRUCT_TO_MARCH_TARGET = 2.5;
constexpr double BYTES_PER_VERTEX_TARGET = 600.0;

struct MeshCase {
  const char* name;
  int icosphereSubdivisions;  // 0: jittered grid instead
  int gridSide;
  bool closed;
};

const MeshCase MESH_CASES[] = {
    {"icosphere6_40k", 6, 0, true},   {"icosphere7_160k", 7, 0, true},
    {"icosphere8_650k", 8, 0, true},  {"icosphere9_2.6M", 9, 0, true},
    {"grid512_260k", 0, 512, false},
};
constexpr int MESH_CASE_COUNT = sizeof(MESH_CASES) / sizeof(MESH_CASES[0]);

// The edge graph of a mesh in compressed rows: the neighbours of v are
// neighbours[rowStart[v] .. rowStart[v+1]-1], sorted, each edge once per end.
struct EdgeGraph {
  std::vector<int32_t> rowStart;
  std::vector<int32_t> neighbours;
  std::vector<double> lengths;
};

// Everything one mesh case needs, built on first use. Only one case is held
// at a time so that the largest meshes never sit in memory together.
struct MeshFixture {
  int caseIndex = -1;
  TestMesh source;
  Owned<Mesh> mesh;
  MarchState work;
  EdgeGraph graph;
  bool graphBuilt = false;
  std::vector<double> initialValues;  // +inf everywhere, 0 at the source
  int32_t sourceVertex = 0;
  std::vector<double> dijkstraDistance;
  TrialHeap dijkstraHeap;
};

MeshFixture& fixture() {
  static MeshFixture cached;
  return cached;
}

void fixtureRelease(MeshFixture& f) { f = MeshFixture(); }

int32_t sourceVertexOf(const MeshCase& c) {
  if (c.icosphereSubdivisions > 0) return 0;
  const int32_t n = c.gridSide;
  return n / 2 + n * (n / 2);  // grid centre
}

// The test mesh of one case, with the source's initial values.
MeshFixture& fixtureFor(int caseIndex) {
  MeshFixture& f = fixture();
  if (f.caseIndex == caseIndex) return f;
  fixtureRelease(f);
  const MeshCase& c = MESH_CASES[caseIndex];
  f.caseIndex = caseIndex;
  f.source = makeBenchmarkMesh(c.icosphereSubdivisions, c.gridSide);
  f.sourceVertex = sourceVertexOf(c);
  f.initialValues.assign(f.source.vertexCount, std::numeric_limits<double>::infinity());
  f.initialValues[f.sourceVertex] = 0.0;
  return f;
}

Owned<Mesh> buildMesh(const TestMesh& t, MeshStatus* status) { return meshdist::buildMesh(meshInput(t), status); }

bool fixtureEnsureMesh(MeshFixture& f, benchmark::State& state) {
  if (f.mesh) return true;
  MeshStatus status = MeshStatus::OK;
  f.mesh = buildMesh(f.source, &status);
  if (!f.mesh) {
    state.SkipWithError(meshStatusText(status));
    return false;
  }
  f.work = obtainMarchState(f.mesh->vertexCount);
  if (!f.work) {
    state.SkipWithError("Out of memory for the working state");
    return false;
  }
  return true;
}

EdgeGraph buildEdgeGraph(const TestMesh& t) {
  const int32_t vertexCount = t.vertexCount;
  const int32_t faceCount = t.faceCount;
  std::vector<std::vector<int32_t>> lists(vertexCount);
  auto link = [&](int32_t a, int32_t b) {
    lists[a].push_back(b);
    lists[b].push_back(a);
  };
  for (int32_t j = 0; j < faceCount; ++j) {
    const int32_t a = t.faces[j], b = t.faces[faceCount + j], c = t.faces[2 * faceCount + j];
    link(a, b);
    link(b, c);
    link(c, a);
  }
  EdgeGraph g;
  g.rowStart.assign(vertexCount + 1, 0);
  for (int32_t v = 0; v < vertexCount; ++v) {
    std::vector<int32_t>& row = lists[v];
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    row.erase(std::remove(row.begin(), row.end(), v), row.end());
    g.rowStart[v + 1] = g.rowStart[v] + static_cast<int32_t>(row.size());
  }
  g.neighbours.reserve(g.rowStart[vertexCount]);
  g.lengths.reserve(g.rowStart[vertexCount]);
  for (int32_t v = 0; v < vertexCount; ++v) {
    for (int32_t w : lists[v]) {
      const double dx = t.x[w] - t.x[v], dy = t.y[w] - t.y[v], dz = t.z[w] - t.z[v];
      g.neighbours.push_back(w);
      g.lengths.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
  return g;
}

bool fixtureEnsureGraph(MeshFixture& f, benchmark::State& state) {
  if (f.graphBuilt) return true;
  f.graph = buildEdgeGraph(f.source);
  f.dijkstraDistance.assign(f.source.vertexCount, FAR_DISTANCE);
  f.dijkstraHeap = obtainHeap(f.source.vertexCount);
  if (!f.dijkstraHeap) {
    state.SkipWithError("Out of memory for the Dijkstra heap");
    return false;
  }
  f.graphBuilt = true;
  return true;
}

// Plain Dijkstra, seeded and drained exactly like a march: the vertex in slot 1
// updates its neighbours, then is popped.
void runDijkstra(const EdgeGraph& g, TrialHeap* heap, double* distance, const double* initialValues,
                 int32_t vertexCount) {
  heapReset(heap);
  for (int32_t j = 0; j < vertexCount; ++j) {
    const double value = initialValues[j];
    if (value >= FAR_DISTANCE) {
      distance[j] = FAR_DISTANCE;
      heapMarkNeverPushed(heap, j);
    } else {
      distance[j] = value;
      heapPush(heap, value, j);
    }
  }
  const int32_t* rowStart = g.rowStart.data();
  const int32_t* neighbours = g.neighbours.data();
  const double* lengths = g.lengths.data();
  while (heap->size != 0) {
    const int32_t u = heap->entries[1].vertex;
    const double du = distance[u];
    for (int32_t k = rowStart[u]; k < rowStart[u + 1]; ++k) {
      const int32_t w = neighbours[k];
      const int32_t p = heap->positions[w];
      if (p == HEAP_REMOVED) continue;
      const double candidate = du + lengths[k];
      if (p == HEAP_NEVER_PUSHED) {
        heapPush(heap, candidate, w);
        distance[w] = candidate;
      } else if (heap->entries[p].key > candidate) {
        distance[w] = candidate;
        heap->entries[p].key = candidate;
        heapSiftUp(heap, p);
      }
    }
    heapPop(heap);
  }
}

// Fastest per-iteration time of each benchmark, in seconds, for the summary.
struct Summary {
  double construct = 0, march = 0, dijkstra = 0;
  double bytesPerVertex = 0;
  int32_t vertexCount = 0;
  int32_t unreached = -1;
  double maxError = -1;  // against the exact distance, on a finished march
  double pairedRatio = 0;  // median march/Dijkstra over back-to-back pairs
  size_t pairedSamples = 0;
};

std::map<int, Summary>& summaries() {
  static std::map<int, Summary> table;
  return table;
}

void keepFastest(double* slot, double seconds) {
  if (*slot == 0 || seconds < *slot) *slot = seconds;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void setVertexCounters(benchmark::State& state, int32_t vertexCount) {
  state.counters["vertices"] = static_cast<double>(vertexCount);
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(vertexCount), benchmark::Counter::kIsIterationInvariantRate);
}

void benchConstruct(benchmark::State& state, int caseIndex) {
  MeshFixture& f = fixtureFor(caseIndex);
  double total = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    MeshStatus status = MeshStatus::OK;
    const auto start = std::chrono::steady_clock::now();
    Owned<Mesh> mesh = buildMesh(f.source, &status);
    const bool built = static_cast<bool>(mesh);
    if (built) {
      bytes = meshMemoryBytes(*mesh) + marchStateBytes(mesh->vertexCount, true);
      mesh.reset();
    }
    const double seconds = secondsSince(start);
    if (!built) {
      state.SkipWithError(meshStatusText(status));
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const int32_t vertexCount = f.source.vertexCount;
  setVertexCounters(state, vertexCount);
  state.counters["bytes/vertex"] = static_cast<double>(bytes) / vertexCount;
  Summary& s = summaries()[caseIndex];
  keepFastest(&s.construct, total / static_cast<double>(state.iterations()));
  s.bytesPerVertex = static_cast<double>(bytes) / vertexCount;
  s.vertexCount = vertexCount;
}

double exactDistance(const MeshFixture& f, int32_t v) {
  return MESH_CASES[f.caseIndex].icosphereSubdivisions > 0 ? greatCircleDistance(f.source, f.sourceVertex, v)
                                                           : euclideanDistance(f.source, f.sourceVertex, v);
}

void benchMarch(benchmark::State& state, int caseIndex) {
  MeshFixture& f = fixtureFor(caseIndex);
  if (!fixtureEnsureMesh(f, state)) return;
  const Mesh* mesh = f.mesh.get();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    propagateFront(mesh, &f.work, f.initialValues.data());
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(f.work.distance);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const int32_t vertexCount = mesh->vertexCount;
  int32_t unreached = 0;
  double maxError = 0;
  for (int32_t v = 0; v < vertexCount; ++v) {
    const double d = f.work.distance[v];
    if (!(d < FAR_DISTANCE)) {
      ++unreached;
      continue;
    }
    maxError = std::max(maxError, std::fabs(d - exactDistance(f, v)));
  }
  setVertexCounters(state, vertexCount);
  state.counters["bytes/vertex"] = static_cast<double>(meshMemoryBytes(*mesh) + marchStateBytes(vertexCount, true)) / vertexCount;
  state.counters["unreached"] = unreached;
  state.counters["max_error"] = maxError;
  Summary& s = summaries()[caseIndex];
  keepFastest(&s.march, total / static_cast<double>(state.iterations()));
  s.bytesPerVertex = static_cast<double>(meshMemoryBytes(*mesh) + marchStateBytes(vertexCount, true)) / vertexCount;
  s.vertexCount = vertexCount;
  s.unreached = unreached;
  s.maxError = maxError;
}

void benchDijkstra(benchmark::State& state, int caseIndex) {
  MeshFixture& f = fixtureFor(caseIndex);
  if (!fixtureEnsureGraph(f, state)) return;
  const int32_t vertexCount = f.source.vertexCount;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    runDijkstra(f.graph, &f.dijkstraHeap, f.dijkstraDistance.data(), f.initialValues.data(), vertexCount);
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(f.dijkstraDistance.data());
    state.SetIterationTime(seconds);
    total += seconds;
  }
  setVertexCounters(state, vertexCount);
  state.counters["edges/vertex"] = static_cast<double>(f.graph.neighbours.size()) / vertexCount;
  if (f.mesh) {
    // Every edge takes part in the march's updates, so a march never ends
    // above the shortest edge path; a count above 0 means a broken march.
    int32_t above = 0;
    for (int32_t v = 0; v < vertexCount; ++v) above += f.work.distance[v] > f.dijkstraDistance[v] ? 1 : 0;
    state.counters["march_above"] = above;
  }
  Summary& s = summaries()[caseIndex];
  keepFastest(&s.dijkstra, total / static_cast<double>(state.iterations()));
  s.vertexCount = vertexCount;
}

// One march and one Dijkstra back to back per iteration: the load of a shared
// machine then weighs on both halves of each pair alike, so the median ratio
// of the pairs is steadier than the ratio of two separately timed runs.
void benchPaired(benchmark::State& state, int caseIndex) {
  MeshFixture& f = fixtureFor(caseIndex);
  if (!fixtureEnsureMesh(f, state) || !fixtureEnsureGraph(f, state)) return;
  const Mesh* mesh = f.mesh.get();
  const int32_t vertexCount = mesh->vertexCount;
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    propagateFront(mesh, &f.work, f.initialValues.data());
    const double march = secondsSince(start);
    const auto middle = std::chrono::steady_clock::now();
    runDijkstra(f.graph, &f.dijkstraHeap, f.dijkstraDistance.data(), f.initialValues.data(), vertexCount);
    const double dijkstra = secondsSince(middle);
    benchmark::DoNotOptimize(f.work.distance);
    benchmark::DoNotOptimize(f.dijkstraDistance.data());
    state.SetIterationTime(march + dijkstra);
    ratios.push_back(march / dijkstra);
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  state.counters["march/dijkstra"] = median;
  Summary& s = summaries()[caseIndex];
  // The longest call of the benchmark has the most pairs: keep its median.
  if (ratios.size() >= s.pairedSamples) {
    s.pairedRatio = median;
    s.pairedSamples = ratios.size();
  }
  s.vertexCount = vertexCount;
}

const char* verdict(bool met) { return met ? "yes" : "NO"; }

// A table cell: the value in the given format, or "-" when it was not measured.
std::string cell(bool measured, const char* format, double value) {
  if (!measured) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void printSummary() {
  const auto& table = summaries();
  if (table.empty()) return;
  std::printf("\nmeshdist summary (fastest run of each benchmark, one thread; paired m/d: median ratio of\n"
              "back-to-back march and Dijkstra, the figure the ratio target is checked on when present)\n");
  std::printf("%-17s %9s %8s %10s %10s %9s %11s %9s %10s %9s %9s %9s\n", "mesh", "vertices", "B/vert",
              "build ms", "march ms", "march M/s", "dijkstra ms", "march/dij", "paired m/d", "build/mar",
              "unreached", "max error");
  for (const auto& [caseIndex, s] : table) {
    const bool built = s.construct > 0, marched = s.march > 0, dijkstra = s.dijkstra > 0;
    const bool paired = s.pairedRatio > 0;
    std::printf("%-17s %9d %8s %10s %10s %9s %11s %9s %10s %9s %9s %9s\n", MESH_CASES[caseIndex].name,
                s.vertexCount, cell(built || marched, "%.1f", s.bytesPerVertex).c_str(),
                cell(built, "%.2f", s.construct * 1e3).c_str(), cell(marched, "%.2f", s.march * 1e3).c_str(),
                cell(marched, "%.2f", s.vertexCount / s.march / 1e6).c_str(),
                cell(dijkstra, "%.2f", s.dijkstra * 1e3).c_str(),
                cell(marched && dijkstra, "%.2f", s.march / s.dijkstra).c_str(),
                cell(paired, "%.2f", s.pairedRatio).c_str(),
                cell(marched && built, "%.2f", s.construct / s.march).c_str(),
                cell(marched, "%.0f", s.unreached).c_str(), cell(marched, "%.2e", s.maxError).c_str());
  }
  std::printf("\ntargets: march >= %.0f M vertices/s at 160k and 650k, march/Dijkstra < %.0f, "
              "construction <= %.1f marches, <= %.0f bytes/vertex on a closed mesh\n",
              MARCH_TARGET_VERTICES_PER_SECOND / 1e6, MARCH_TO_DIJKSTRA_TARGET, CONSTRUCT_TO_MARCH_TARGET,
              BYTES_PER_VERTEX_TARGET);
  for (const auto& [caseIndex, s] : table) {
    const MeshCase& c = MESH_CASES[caseIndex];
    const bool built = s.construct > 0, marched = s.march > 0, dijkstra = s.dijkstra > 0;
    std::printf("  %-17s", c.name);
    const bool rateMatters = c.icosphereSubdivisions == 7 || c.icosphereSubdivisions == 8;
    if (marched && rateMatters)
      std::printf(" rate %s", verdict(s.vertexCount / s.march >= MARCH_TARGET_VERTICES_PER_SECOND));
    if (s.pairedRatio > 0)
      std::printf(" ratio %s", verdict(s.pairedRatio < MARCH_TO_DIJKSTRA_TARGET));
    else if (marched && dijkstra)
      std::printf(" ratio %s", verdict(s.march / s.dijkstra < MARCH_TO_DIJKSTRA_TARGET));
    if (marched && built) std::printf(" build %s", verdict(s.construct <= CONSTRUCT_TO_MARCH_TARGET * s.march));
    if ((built || marched) && c.closed)
      std::printf(" memory %s", verdict(s.bytesPerVertex <= BYTES_PER_VERTEX_TARGET));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < MESH_CASE_COUNT; ++i) {
    const std::string name = MESH_CASES[i].name;
    const struct {
      const char* kind;
      void (*run)(benchmark::State&, int);
    } kinds[] = {{"construct/", benchConstruct},
                 {"march/", benchMarch},
                 {"dijkstra/", benchDijkstra},
                 {"paired/", benchPaired}};
    for (const auto& kind : kinds) {
      benchmark::RegisterBenchmark((kind.kind + name).c_str(), kind.run, i)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixtureRelease(fixture());
  printSummary();
  return 0;
}
