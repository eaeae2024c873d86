// The memory a mesh build holds at its peak, against what the built mesh
// keeps: bytes per vertex of the blocks the core's allocator holds (their
// requested sizes), on the benchmark meshes and on OFF files given as
// arguments (e.g. the scans that scripts/cgal_scans.sh unpacks).
//
// Run:  build/benchmarks/meshdist/construction_peak [file.off ...]
//
// It links the instrumented copy of the core, whose allocator keeps the
// count; the release library keeps none.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "benchmark_meshes.h"
#include "memory/allocation_testing.h"
#include "meshdist/mesh.h"

namespace {

using namespace meshdist;

// A triangle OFF file; an empty mesh when it cannot be read.
TestMesh readOff(const char* path) {
  TestMesh mesh;
  std::ifstream in(path);
  std::string magic;
  int32_t vertices = 0, faces = 0, edges = 0;
  if (!(in >> magic >> vertices >> faces >> edges) || magic != "OFF") return TestMesh();
  for (int32_t i = 0; i < vertices; ++i) {
    double x, y, z;
    if (!(in >> x >> y >> z)) return TestMesh();
    mesh.x.push_back(x);
    mesh.y.push_back(y);
    mesh.z.push_back(z);
  }
  mesh.faces.resize(3 * static_cast<size_t>(faces));
  for (int32_t j = 0; j < faces; ++j) {
    int32_t corners, a, b, c;
    if (!(in >> corners >> a >> b >> c) || corners != 3) return TestMesh();
    mesh.faces[j] = a;
    mesh.faces[faces + j] = b;
    mesh.faces[2 * static_cast<size_t>(faces) + j] = c;
  }
  mesh.vertexCount = vertices;
  mesh.faceCount = faces;
  return mesh;
}

void report(const char* name, const TestMesh& source) {
  const size_t before = coreBytesHeld();
  coreResetBytesPeak();
  MeshStatus status = MeshStatus::OK;
  Owned<Mesh> mesh = buildMesh(meshInput(source), &status);
  if (!mesh) {
    std::printf("%-24s %9d  %s\n", name, source.vertexCount, meshStatusText(status));
    return;
  }
  const double vertices = source.vertexCount;
  std::printf("%-24s %9d %12.1f %12.1f\n", name, source.vertexCount, meshMemoryBytes(*mesh) / vertices,
              (coreBytesPeak() - before) / vertices);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-24s %9s %12s %12s\n", "mesh", "vertices", "mesh B/vert", "peak B/vert");
  report("icosphere7_160k", makeBenchmarkMesh(7, 0));
  report("grid512_260k", makeBenchmarkMesh(0, 512));
  for (int i = 1; i < argc; ++i) {
    const TestMesh scan = readOff(argv[i]);
    const std::string path = argv[i];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (scan.vertexCount == 0) {
      std::printf("%-24s cannot be read as a triangle OFF file\n", name.c_str());
      continue;
    }
    report(name.c_str(), scan);
  }
  return 0;
}
