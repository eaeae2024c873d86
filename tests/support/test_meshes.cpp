/*
 * Generates the smooth test surfaces and the exact distances to hold results against. The
 * icosphere is refined level by level from an icosahedron, with shared edge midpoints, while the
 * grid takes its offsets and diagonals from one seeded generator. Both collect faces as triples
 * and store them by column at the end. The distance functions work on the vertex coordinates alone
 * and suit the sphere and the flat grid respectively.
 */
#include "test_meshes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

uint64_t TestRandom::next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double's significand holds, and scales by 2^-53. The largest
// result is 1 - 2^-53, so 1.0 is never returned.
double TestRandom::uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }

namespace {

struct Triple {
  int32_t a, b, c;
};

void storeFaces(TestMesh& mesh, const std::vector<Triple>& faces) {
  mesh.faceCount = static_cast<int32_t>(faces.size());
  mesh.faces.resize(3 * faces.size());
  for (size_t j = 0; j < faces.size(); ++j) {
    mesh.faces[j] = faces[j].a;
    mesh.faces[faces.size() + j] = faces[j].b;
    mesh.faces[2 * faces.size() + j] = faces[j].c;
  }
}

}  // namespace

TestMesh makeIcosphere(int subdivisions) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<double> px = {-1, 1, -1, 1, 0, 0, 0, 0, t, t, -t, -t};
  std::vector<double> py = {t, t, -t, -t, -1, 1, -1, 1, 0, 0, 0, 0};
  std::vector<double> pz = {0, 0, 0, 0, t, t, -t, -t, -1, 1, -1, 1};
  std::vector<Triple> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // Works by index on vectors captured by reference, so it stays valid while midpoints are
  // appended.
  auto normalise = [&](size_t i) {
    double r = std::sqrt(px[i] * px[i] + py[i] * py[i] + pz[i] * pz[i]);
    px[i] /= r;
    py[i] /= r;
    pz[i] /= r;
  };
  for (size_t i = 0; i < px.size(); ++i) normalise(i);

  for (int s = 0; s < subdivisions; ++s) {
    // Fresh for each level, since its keys are edges of the current faces, which the refinement
    // replaces.
    std::unordered_map<uint64_t, int32_t> midpoints;
    midpoints.reserve(faces.size() * 2);
    auto midpoint = [&](int32_t a, int32_t b) {
      // The smaller index goes in the high half, so edge (5,11) and edge (11,5) give one key. Two
      // faces sharing an edge thus get the same midpoint; otherwise the surface would fall apart
      // along it.
      uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
      auto found = midpoints.find(key);
      if (found != midpoints.end()) return found->second;
      px.push_back((px[a] + px[b]) / 2);
      py.push_back((py[a] + py[b]) / 2);
      pz.push_back((pz[a] + pz[b]) / 2);
      normalise(px.size() - 1);
      int32_t index = static_cast<int32_t>(px.size() - 1);
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<Triple> refined;
    refined.reserve(faces.size() * 4);
    for (const Triple& f : faces) {
      // Separate declarators fix the order of the calls, and with it the numbering of the new
      // vertices.
      int32_t ab = midpoint(f.a, f.b), bc = midpoint(f.b, f.c), ca = midpoint(f.c, f.a);
      refined.push_back({f.a, ab, ca});
      refined.push_back({f.b, bc, ab});
      refined.push_back({f.c, ca, bc});
      refined.push_back({ab, bc, ca});
    }
    faces.swap(refined);
  }

  TestMesh mesh;
  mesh.x = px;
  mesh.y = py;
  mesh.z = pz;
  mesh.vertexCount = static_cast<int32_t>(px.size());
  storeFaces(mesh, faces);
  return mesh;
}

TestMesh makeJitteredGrid(int n, double jitter, uint64_t seed) {
  TestRandom random(seed);
  TestMesh mesh;
  // Needs n of at least 2.
  const double h = 1.0 / (n - 1);
  mesh.vertexCount = n * n;
  mesh.x.resize(mesh.vertexCount);
  mesh.y.resize(mesh.vertexCount);
  mesh.z.assign(mesh.vertexCount, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double dx = 0, dy = 0;
      // Border vertices stay put, so the grid always covers the full square.
      if (i > 0 && i < n - 1 && j > 0 && j < n - 1) {
        dx = (2 * random.uniform() - 1) * jitter * h;
        dy = (2 * random.uniform() - 1) * jitter * h;
      }
      mesh.x[i + n * j] = i * h + dx;
      mesh.y[i + n * j] = j * h + dy;
    }
  }
  std::vector<Triple> faces;
  faces.reserve(2 * (n - 1) * (n - 1));
  for (int j = 0; j + 1 < n; ++j) {
    for (int i = 0; i + 1 < n; ++i) {
      int32_t v00 = i + n * j, v10 = v00 + 1, v01 = v00 + n, v11 = v01 + 1;
      // All offsets are drawn before the first diagonal. Adding or moving a draw changes the mesh
      // that a given seed produces.
      if (random.next() & 1) {
        faces.push_back({v00, v10, v11});
        faces.push_back({v00, v11, v01});
      } else {
        faces.push_back({v00, v10, v01});
        faces.push_back({v10, v11, v01});
      }
    }
  }
  storeFaces(mesh, faces);
  return mesh;
}

double greatCircleDistance(const TestMesh& mesh, int32_t a, int32_t b) {
  double dot = mesh.x[a] * mesh.x[b] + mesh.y[a] * mesh.y[b] + mesh.z[a] * mesh.z[b];
  // Rounding can push the dot product of unit vectors just past 1, where acos gives not-a-number,
  // so it is clamped first.
  return std::acos(std::max(-1.0, std::min(1.0, dot)));
}

// On the flat grid the straight segment stays inside the square, so this is also the distance
// along the surface.
double euclideanDistance(const TestMesh& mesh, int32_t a, int32_t b) {
  double dx = mesh.x[a] - mesh.x[b], dy = mesh.y[a] - mesh.y[b], dz = mesh.z[a] - mesh.z[b];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
