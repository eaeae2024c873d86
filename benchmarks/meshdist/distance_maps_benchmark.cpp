// Many maps at once: K = 64 source vertices per call on one read-only mesh
// (a jittered grid of 26k vertices, icospheres of 160k and 650k, a jittered
// grid of 260k),
// on 1, 2, 4, 8 threads and on every processor (counts above the processor
// count are left out, as a call never starts more threads than that).
//   maps/<mesh>/threads:<n>     64 full maps (vertexCount rows each)
//   targets/<mesh>/threads:<n>  the same 64 marches keeping 64 rows each
//   bandwidth/threads:<n>       n threads summing a 1 GiB array: what the
//                               memory delivers to that many threads
// Each iteration is one marchDistanceMaps call; its wall time is the time
// reported. The summary gives the fastest call of each, maps per second and
// the speed-up over one thread, with the target speed-up of 0.8 x threads,
// and the mesh bytes the marches read per second against the bandwidth: a
// march accepts every vertex once and so reads every list and record of the
// mesh at least once.
//
// Run:  build/benchmarks/meshdist/distance_maps_benchmark [--benchmark_filter=...]
//       Use --benchmark_repetitions=N on a busy machine: the summary keeps
//       the fastest call.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "benchmark_meshes.h"
#include "meshdist/distance_maps.h"
#include "meshdist/mesh.h"

namespace {

constexpr int32_t MAP_COUNT = 64;
constexpr double SPEED_UP_TARGET_PER_THREAD = 0.8;

struct MeshCase {
  const char* name;
  int icosphereSubdivisions;  // 0: jittered grid instead
  int gridSide;
};

const MeshCase MESH_CASES[] = {
    {"grid162_26k", 0, 162},
    {"icosphere7_160k", 7, 0},
    {"icosphere8_650k", 8, 0},
    {"grid512_260k", 0, 512},
};
constexpr int MESH_CASE_COUNT = sizeof(MESH_CASES) / sizeof(MESH_CASES[0]);

// One mesh at a time, built on first use, with its sources and targets
// spread evenly over the vertex numbers.
using namespace meshdist;

struct MeshFixture {
  int caseIndex = -1;
  Owned<Mesh> mesh;
  std::vector<int32_t> sources;
  std::vector<int32_t> targets;
  std::vector<double> result;
};

MeshFixture& fixture() {
  static MeshFixture f;
  return f;
}

void fixtureRelease(MeshFixture& f) { f = MeshFixture(); }

const Mesh* fixtureMesh(int caseIndex, benchmark::State& state) {
  MeshFixture& f = fixture();
  if (f.caseIndex == caseIndex) return f.mesh.get();
  fixtureRelease(f);
  const MeshCase& c = MESH_CASES[caseIndex];
  const TestMesh source = makeBenchmarkMesh(c.icosphereSubdivisions, c.gridSide);
  MeshStatus status = MeshStatus::OK;
  f.mesh = buildMesh(meshInput(source), &status);
  if (!f.mesh) {
    state.SkipWithError(meshStatusText(status));
    return nullptr;
  }
  f.caseIndex = caseIndex;
  const int64_t v = meshVertexCount(*f.mesh);
  for (int64_t k = 0; k < MAP_COUNT; ++k) {
    f.sources.push_back(static_cast<int32_t>((2 * k + 1) * v / (2 * MAP_COUNT)));
    f.targets.push_back(static_cast<int32_t>(k * v / MAP_COUNT));
  }
  return f.mesh.get();
}

struct Figure {
  int32_t vertexCount = 0;
  double seconds = 0;  // fastest call
  size_t workingBytes = 0;
  size_t meshBytes = 0;
};

// threads -> bytes per second of the fastest sum.
std::map<int32_t, double>& bandwidths() {
  static std::map<int32_t, double> table;
  return table;
}

constexpr size_t BANDWIDTH_WORDS = (size_t{1} << 30) / sizeof(int64_t);

void benchBandwidth(benchmark::State& state, int32_t threads) {
  static std::vector<int64_t> words;
  if (words.empty()) {
    words.resize(BANDWIDTH_WORDS);
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < static_cast<int64_t>(BANDWIDTH_WORDS); ++i) words[i] = i & 0xff;
  }
  double fastest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int64_t sum = 0;
    const int64_t* data = words.data();
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : sum)
    for (int64_t i = 0; i < static_cast<int64_t>(BANDWIDTH_WORDS); ++i) sum += data[i];
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(sum);
    state.SetIterationTime(seconds);
    fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
  }
  const double rate = static_cast<double>(BANDWIDTH_WORDS * sizeof(int64_t)) / fastest;
  double& best = bandwidths()[threads];
  best = std::max(best, rate);
  state.counters["GB/s"] = rate / 1e9;
}

// (kind, mesh case, threads) -> fastest call.
std::map<std::tuple<std::string, int, int32_t>, Figure>& figures() {
  static std::map<std::tuple<std::string, int, int32_t>, Figure> table;
  return table;
}

void benchMaps(benchmark::State& state, const char* kind, int caseIndex, int32_t threads) {
  const Mesh* mesh = fixtureMesh(caseIndex, state);
  if (!mesh) return;
  MeshFixture& f = fixture();
  const bool onlyTargets = std::string(kind) == "targets";
  MapRequest request;
  request.sources = f.sources.data();
  request.mapCount = f.sources.size();
  request.onlyTargets = onlyTargets;
  request.targets = onlyTargets ? f.targets.data() : nullptr;
  request.targetCount = onlyTargets ? f.targets.size() : 0;
  request.threadCount = threads;
  f.result.assign(mapRowCount(*mesh, request) * request.mapCount, 0.0);
  double fastest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = marchDistanceMaps(*mesh, request, f.result.data()) == MarchStatus::OK;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
      state.SkipWithError("Out of memory for the working states");
      return;
    }
    benchmark::DoNotOptimize(f.result.data());
    state.SetIterationTime(seconds);
    fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
  }
  state.counters["maps/s"] = benchmark::Counter(MAP_COUNT,
                                                benchmark::Counter::kIsIterationInvariantRate);
  Figure& figure = figures()[{kind, caseIndex, threads}];
  figure.vertexCount = meshVertexCount(*mesh);
  figure.workingBytes = marchStateBytes(meshVertexCount(*mesh), onlyTargets);
  figure.meshBytes = meshMemoryBytes(*mesh);
  if (figure.seconds == 0 || fastest < figure.seconds) figure.seconds = fastest;
}

std::vector<int32_t> threadCounts() {
  const int32_t processors = omp_get_num_procs();
  std::vector<int32_t> counts;
  for (int32_t n : {1, 2, 4, 8})
    if (n < processors) counts.push_back(n);
  counts.push_back(processors);
  return counts;
}

void printSummary() {
  if (figures().empty()) return;
  std::printf("\nmany maps: %d sources per call, fastest call of each (%d processors)\n", MAP_COUNT,
              omp_get_num_procs());
  std::printf("%-8s %-16s %8s %9s %10s %10s %9s %8s %12s %11s %11s\n", "kind", "mesh", "vertices", "threads",
              "call ms", "maps/s", "speed-up", "target", "state B/vert", "mesh GB/s", "memory GB/s");
  for (const auto& [key, figure] : figures()) {
    const auto& [kind, caseIndex, threads] = key;
    const auto one = figures().find({kind, caseIndex, 1});
    const bool hasOne = one != figures().end() && one->second.seconds > 0;
    const double speedUp = hasOne ? one->second.seconds / figure.seconds : 0;
    const double target = SPEED_UP_TARGET_PER_THREAD * threads;
    const auto bandwidth = bandwidths().find(threads);
    const double meshRate = MAP_COUNT * static_cast<double>(figure.meshBytes) / figure.seconds / 1e9;
    std::printf("%-8s %-16s %8d %9d %10.1f %10.1f %9s %8s %12.1f %11.1f %11s\n", kind.c_str(),
                MESH_CASES[caseIndex].name, figure.vertexCount, threads, figure.seconds * 1e3,
                MAP_COUNT / figure.seconds, hasOne ? std::to_string(speedUp).substr(0, 5).c_str() : "-",
                hasOne && threads > 1 ? (speedUp >= target ? "met" : "NOT met") : "-",
                static_cast<double>(figure.workingBytes) / figure.vertexCount, meshRate,
                bandwidth == bandwidths().end() ? "-" : std::to_string(bandwidth->second / 1e9).substr(0, 5).c_str());
  }
  std::printf("target: speed-up >= %.1f x threads; mesh GB/s: the mesh's bytes times maps per second, a floor\n"
              "for what the marches read; memory GB/s: the bandwidth benchmark on as many threads\n",
              SPEED_UP_TARGET_PER_THREAD);
}

}  // namespace

int main(int argc, char** argv) {
  for (int32_t threads : threadCounts()) {
    benchmark::RegisterBenchmark(("bandwidth/threads:" + std::to_string(threads)).c_str(), benchBandwidth, threads)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  for (int i = 0; i < MESH_CASE_COUNT; ++i) {
    for (const char* kind : {"maps", "targets"}) {
      for (int32_t threads : threadCounts()) {
        const std::string name = std::string(kind) + "/" + MESH_CASES[i].name + "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), benchMaps, kind, i, threads)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
      }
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
