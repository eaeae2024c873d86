// Construction (buildMesh and the release of the mesh) on meshes that are hard on it,
// beside icospheres, one thread:
//   fan/<F>        one convex polygon of F + 2 corners fanned around its first
//                  corner, as an OBJ reader splits a polygon
//   disc/<F>       a flat disc of F faces around one centre vertex
//   uvsphere/8x20000  a latitude-longitude sphere whose poles have 20000 faces
//   gadgets/<n>    n copies of a three-vertex gadget whose corner walk
//                  bounces between two coincident degenerate faces
//   gadgethub/200  the gadget beside a hub of 200 faces
//   icosphere/<s>  the unit icosphere of s subdivisions (20 * 4^s faces)
// The summary compares each mesh's build time per face with that of the
// icosphere nearest in face count (construction is linear in the faces on
// ordinary meshes); the target is a ratio of at most 3.
//
// Run:  build/benchmarks/meshdist/meshdist_construction_benchmark
//       [--benchmark_filter=...] [--benchmark_repetitions=N]; the summary
//       keeps the fastest build of each mesh.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hostile_meshes.h"
#include "meshdist/mesh.h"
#include "test_meshes.h"

namespace {

constexpr double PER_FACE_TARGET = 3.0;

struct ConstructionCase {
  std::string name;
  std::function<TestMesh()> make;
  bool icosphere;
};

std::vector<ConstructionCase> constructionCases() {
  std::vector<ConstructionCase> cases;
  for (int s = 2; s <= 8; ++s)
    cases.push_back({"icosphere/" + std::to_string(s), [s] { return makeIcosphere(s); }, true});
  for (int32_t faces : {1000, 2000, 4000, 8000, 16000})
    cases.push_back({"fan/" + std::to_string(faces), [faces] { return makePolygonFan(faces); }, false});
  for (int32_t faces : {10000, 20000, 40000})
    cases.push_back({"disc/" + std::to_string(faces), [faces] { return makeDiscFan(faces); }, false});
  cases.push_back({"uvsphere/8x20000", [] { return makeLatitudeLongitudeSphere(8, 20000); }, false});
  for (int32_t copies : {300, 100000})
    cases.push_back({"gadgets/" + std::to_string(copies), [copies] { return makeDegenerateGadgets(copies); }, false});
  cases.push_back({"gadgethub/200", [] { return makeGadgetWithHub(200); }, false});
  return cases;
}

struct Fastest {
  double seconds = 0;
  int32_t faceCount = 0;
  bool icosphere = false;
};

std::map<std::string, Fastest>& fastest() {
  static std::map<std::string, Fastest> table;
  return table;
}

void benchConstruct(benchmark::State& state, const ConstructionCase* c) {
  const TestMesh source = c->make();
  Fastest& best = fastest()[c->name];
  best.faceCount = source.faceCount;
  best.icosphere = c->icosphere;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    meshdist::MeshStatus status = meshdist::MeshStatus::OK;
    const bool built = static_cast<bool>(meshdist::buildMesh(meshInput(source), &status));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!built) {
      state.SkipWithError(meshdist::meshStatusText(status));
      return;
    }
    if (best.seconds == 0 || seconds < best.seconds) best.seconds = seconds;
  }
  state.counters["faces"] = source.faceCount;
}

void printSummary() {
  const auto& table = fastest();
  std::printf("\nconstruction summary (fastest build of each mesh; reference: the icosphere nearest in face "
              "count, per face)\n");
  std::printf("%-18s %9s %11s %12s %-12s %9s %7s\n", "mesh", "faces", "build ms", "ns/face", "icosphere",
              "ico ns/f", "ratio");
  for (const auto& [name, m] : table) {
    if (m.seconds <= 0) continue;
    const double perFace = m.seconds / m.faceCount * 1e9;
    const std::string* nearest = nullptr;
    double distance = 0;
    for (const auto& [icoName, ico] : table) {
      if (!ico.icosphere || ico.seconds <= 0) continue;
      const double d = std::fabs(std::log(static_cast<double>(ico.faceCount) / m.faceCount));
      if (nearest == nullptr || d < distance) {
        nearest = &icoName;
        distance = d;
      }
    }
    if (nearest == nullptr || m.icosphere) {
      std::printf("%-18s %9d %11.3f %12.1f\n", name.c_str(), m.faceCount, m.seconds * 1e3, perFace);
      continue;
    }
    const Fastest& ico = table.at(*nearest);
    const double icoPerFace = ico.seconds / ico.faceCount * 1e9;
    const double ratio = perFace / icoPerFace;
    std::printf("%-18s %9d %11.3f %12.1f %-12s %9.1f %7.2f %s\n", name.c_str(), m.faceCount, m.seconds * 1e3,
                perFace, nearest->c_str(), icoPerFace, ratio, ratio <= PER_FACE_TARGET ? "yes" : "NO");
  }
  std::printf("target: at most %.0f times the icosphere's build time per face\n", PER_FACE_TARGET);
}

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<ConstructionCase> cases = constructionCases();
  for (const ConstructionCase& c : cases) {
    benchmark::RegisterBenchmark(("construct/" + c.name).c_str(), benchConstruct, &c)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
