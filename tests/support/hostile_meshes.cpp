/*
 * Builds triangle meshes that strain the construction, from fans and spheres with crowded vertices
 * to gadgets with repeated corners. The makers that start from nothing append points, whose
 * indices follow the order of the calls, collect faces as corner triples, and finish with
 * storeFaces, which lays the triples out by column. The flat-cornered sphere instead moves one
 * vertex of a finished icosphere. Hub, pole and gadget indices are written as fixed numbers in
 * places, so the order in which points are added matters.
 */
#include "hostile_meshes.h"

#include <cmath>
#include <vector>

namespace {

struct Corners {
  int32_t a, b, c;
};

// Returns the index of the new point, which is the vertex count before the increment.
int32_t addPoint(TestMesh* mesh, double x, double y, double z) {
  mesh->x.push_back(x);
  mesh->y.push_back(y);
  mesh->z.push_back(z);
  return mesh->vertexCount++;
}

// Corner k of face j goes to k * f + j. Faces (0,1,2) and (0,2,3) are stored as 0 0 1 2 2 3.
// Replaces the whole face list, so it is called once, with all faces.
void storeFaces(TestMesh* mesh, const std::vector<Corners>& faces) {
  const size_t f = faces.size();
  mesh->faceCount = static_cast<int32_t>(f);
  mesh->faces.resize(3 * f);
  for (size_t j = 0; j < f; ++j) {
    mesh->faces[j] = faces[j].a;
    mesh->faces[f + j] = faces[j].b;
    mesh->faces[2 * f + j] = faces[j].c;
  }
}

const double PI = std::acos(-1.0);

// Uses the returned indices, not 0, 1 and 2, so that repeated copies name their own vertices.
void addGadget(TestMesh* mesh, std::vector<Corners>* faces, double shift) {
  const int32_t v0 = addPoint(mesh, shift + 0.0, 0.0, -2.25);
  const int32_t v1 = addPoint(mesh, shift + 1.5, 1.5, 1.5);
  const int32_t v2 = addPoint(mesh, shift - 1.5, -1.5, -1.5);
  faces->push_back({v2, v2, v1});
  faces->push_back({v2, v2, v1});
  faces->push_back({v0, v2, v1});
}

}  // namespace

TestMesh makePolygonFan(int32_t faceCount) {
  TestMesh mesh;
  const int32_t corners = faceCount + 2;
  for (int32_t i = 0; i < corners; ++i) {
    const double angle = 2 * PI * i / corners;
    addPoint(&mesh, std::cos(angle), std::sin(angle), 0.0);
  }
  std::vector<Corners> faces;
  // Five corners give faces (0,1,2), (0,2,3) and (0,3,4), so faceCount is met exactly.
  for (int32_t i = 1; i + 1 < corners; ++i) faces.push_back({0, i, i + 1});
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeDiscFan(int32_t faceCount) {
  TestMesh mesh;
  addPoint(&mesh, 0.0, 0.0, 0.0);
  for (int32_t i = 0; i < faceCount; ++i) {
    const double angle = 2 * PI * i / faceCount;
    addPoint(&mesh, std::cos(angle), std::sin(angle), 0.0);
  }
  std::vector<Corners> faces;
  // The modulo closes the rim: with four faces the last one is (0,4,1).
  for (int32_t i = 0; i < faceCount; ++i) faces.push_back({0, 1 + i, 1 + (i + 1) % faceCount});
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeConeFan(int32_t faceCount, uint64_t seed) {
  TestMesh mesh;
  TestRandom random(seed);
  addPoint(&mesh, 0.0, 0.0, 0.5);
  for (int32_t i = 0; i < faceCount; ++i) {
    const double angle = 2 * PI * i / faceCount;
    const double radius = 1.0 + 0.2 * random.uniform();
    addPoint(&mesh, radius * std::cos(angle), radius * std::sin(angle), 0.0);
  }
  std::vector<Corners> faces;
  for (int32_t i = 0; i < faceCount; ++i) faces.push_back({0, 1 + i, 1 + (i + 1) % faceCount});
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeLatitudeLongitudeSphere(int32_t latitudes, int32_t longitudes) {
  TestMesh mesh;
  const int32_t north = addPoint(&mesh, 0, 0, 1);
  for (int32_t i = 1; i < latitudes; ++i) {
    const double theta = PI * i / latitudes;
    for (int32_t j = 0; j < longitudes; ++j) {
      const double phi = 2 * PI * j / longitudes;
      addPoint(&mesh, std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    }
  }
  const int32_t south = addPoint(&mesh, 0, 0, -1);
  // Index of point j on ring i, counted from 1 because the north pole is vertex 0. Wrapping j
  // joins the last column to the first. Rings 1 to latitudes - 1 exist, so latitudes must be at
  // least 2.
  auto ring = [&](int32_t i, int32_t j) { return 1 + (i - 1) * longitudes + (j % longitudes); };
  std::vector<Corners> faces;
  for (int32_t j = 0; j < longitudes; ++j) faces.push_back({north, ring(1, j), ring(1, j + 1)});
  for (int32_t i = 1; i + 1 < latitudes; ++i)
    for (int32_t j = 0; j < longitudes; ++j) {
      faces.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
      faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
    }
  // Takes the ring backwards compared with the north cap, which keeps the winding outward.
  for (int32_t j = 0; j < longitudes; ++j) faces.push_back({south, ring(latitudes - 1, j + 1), ring(latitudes - 1, j)});
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeDegenerateGadgets(int32_t copies) {
  TestMesh mesh;
  std::vector<Corners> faces;
  for (int32_t k = 0; k < copies; ++k) addGadget(&mesh, &faces, 10.0 * k);
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeGadgetWithHub(int32_t hubFaces) {
  TestMesh mesh;
  std::vector<Corners> faces;
  // Must come first: the hub faces below name the gadget's third vertex as 2.
  addGadget(&mesh, &faces, 0.0);
  const int32_t first = mesh.vertexCount;
  // The fan is open, so it needs hubFaces + 1 rim points, spread from 36 to 144 degrees. hubFaces
  // must be at least 1, as it divides the angle.
  for (int32_t i = 0; i <= hubFaces; ++i) {
    const double angle = PI * (0.2 + 0.6 * i / hubFaces);
    addPoint(&mesh, -1.5 + std::cos(angle), -1.5 + std::sin(angle), -1.5 - 0.5);
  }
  for (int32_t i = 0; i < hubFaces; ++i) faces.push_back({2, first + i, first + i + 1});
  storeFaces(&mesh, faces);
  return mesh;
}

TestMesh makeSphereWithFlatCorner(int32_t face, double pull) {
  TestMesh m = makeIcosphere(1);
  const int32_t f = m.faceCount;
  const int32_t o = m.faces[face], a = m.faces[f + face], b = m.faces[2 * f + face];
  const double mx = (m.x[a] + m.x[b]) / 2, my = (m.y[a] + m.y[b]) / 2, mz = (m.z[a] + m.z[b]) / 2;
  // A pull of 1 leaves the vertex in place and 0 would put it on the midpoint. Neighbouring faces
  // share the vertex and change shape with it.
  m.x[o] = mx + pull * (m.x[o] - mx);
  m.y[o] = my + pull * (m.y[o] - my);
  m.z[o] = mz + pull * (m.z[o] - mz);
  return m;
}
