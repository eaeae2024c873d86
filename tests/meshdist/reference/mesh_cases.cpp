#include "mesh_cases.h"

#include <cmath>
#include <limits>

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

int32_t randomIndex(TestRandom& random, int32_t count) {
  return static_cast<int32_t>(random.next() % static_cast<uint64_t>(count));
}

void addRandomHeight(TestMesh* mesh, TestRandom& random, double amplitude) {
  for (double& z : mesh->z) z = amplitude * (2 * random.uniform() - 1);
}

void addRadialNoise(TestMesh* mesh, TestRandom& random, double amplitude) {
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    double scale = 1 + amplitude * (2 * random.uniform() - 1);
    mesh->x[i] *= scale;
    mesh->y[i] *= scale;
    mesh->z[i] *= scale;
  }
}

// A fan of `spokes` faces around a centre, the rim jittered and lifted so
// that the rim corners include obtuse ones.
TestMesh makeFan(int32_t spokes, TestRandom& random) {
  TestMesh mesh;
  addVertex(&mesh, 0, 0, 0.3);
  const double pi = std::acos(-1.0);
  for (int32_t i = 0; i < spokes; ++i) {
    double angle = 2 * pi * i / spokes;
    double radius = 1 + 0.3 * random.uniform();
    addVertex(&mesh, radius * std::cos(angle), radius * std::sin(angle), 0.2 * random.uniform());
  }
  std::vector<FaceTriple> faces;
  for (int32_t i = 0; i < spokes; ++i) faces.push_back({0, 1 + i, 1 + (i + 1) % spokes});
  // An outer ring of long thin faces.
  for (int32_t i = 0; i < spokes; ++i) {
    double angle = 2 * pi * (i + 0.5) / spokes;
    int32_t outer = addVertex(&mesh, 1.4 * std::cos(angle), 1.4 * std::sin(angle), 0);
    faces.push_back({1 + (i + 1) % spokes, 1 + i, outer});
  }
  setFaces(&mesh, faces);
  return mesh;
}

void duplicateSomeFaces(TestMesh* mesh, TestRandom& random, int32_t count) {
  std::vector<FaceTriple> faces = facesOf(*mesh);
  if (faces.empty()) return;
  for (int32_t i = 0; i < count; ++i) {
    FaceTriple f = faces[randomIndex(random, static_cast<int32_t>(faces.size()))];
    switch (random.next() % 3) {
      case 0: faces.push_back(f); break;                       // same order
      case 1: faces.push_back({f.b, f.c, f.a}); break;         // rotated
      default: faces.push_back({f.a, f.c, f.b}); break;        // flipped
    }
  }
  setFaces(mesh, faces);
}

// Extra faces on existing edges, so that those edges have three or more faces.
void addFins(TestMesh* mesh, TestRandom& random, int32_t count) {
  std::vector<FaceTriple> faces = facesOf(*mesh);
  if (faces.empty()) return;
  for (int32_t i = 0; i < count; ++i) {
    FaceTriple f = faces[randomIndex(random, static_cast<int32_t>(faces.size()))];
    double mx = (mesh->x[f.a] + mesh->x[f.b]) / 2, my = (mesh->y[f.a] + mesh->y[f.b]) / 2;
    double mz = (mesh->z[f.a] + mesh->z[f.b]) / 2;
    int32_t tip = addVertex(mesh, mx + 0.1 * random.uniform(), my + 0.1 * random.uniform(), mz + 0.3 * random.uniform());
    faces.push_back({f.a, f.b, tip});
  }
  setFaces(mesh, faces);
}

void addDegenerateFaces(TestMesh* mesh, TestRandom& random, int32_t count) {
  std::vector<FaceTriple> faces = facesOf(*mesh);
  const int32_t v = mesh->vertexCount;
  for (int32_t i = 0; i < count; ++i) {
    int32_t a = randomIndex(random, v), b = randomIndex(random, v);
    switch (random.next() % 4) {
      case 0: faces.push_back({a, a, b}); break;
      case 1: faces.push_back({a, b, a}); break;
      case 2: faces.push_back({a, a, a}); break;
      default: {
        // A new vertex on the segment a-b: a face with a corner of 180 degrees.
        int32_t mid = addVertex(mesh, (mesh->x[a] + mesh->x[b]) / 2, (mesh->y[a] + mesh->y[b]) / 2,
                                (mesh->z[a] + mesh->z[b]) / 2);
        faces.push_back({a, mid, b});
        break;
      }
    }
  }
  setFaces(mesh, faces);
}

// A second vertex at the position of an existing one, in a new face.
void addCoincidentCorners(TestMesh* mesh, TestRandom& random, int32_t count) {
  std::vector<FaceTriple> faces = facesOf(*mesh);
  if (faces.empty()) return;
  for (int32_t i = 0; i < count; ++i) {
    FaceTriple f = faces[randomIndex(random, static_cast<int32_t>(faces.size()))];
    int32_t twin = addVertex(mesh, mesh->x[f.a], mesh->y[f.a], mesh->z[f.a]);
    faces.push_back({twin, f.b, f.c});
  }
  setFaces(mesh, faces);
}

void addUnreferencedVertices(TestMesh* mesh, TestRandom& random, int32_t count) {
  for (int32_t i = 0; i < count; ++i) addVertex(mesh, random.uniform(), random.uniform(), random.uniform());
}

// Rotates faces so that their first index equals the face count (adding an
// unreferenced vertex run first when the mesh has too few vertices).
void putFaceCountFirst(TestMesh* mesh, TestRandom& random) {
  std::vector<FaceTriple> faces = facesOf(*mesh);
  const int32_t f = static_cast<int32_t>(faces.size());
  if (f == 0) return;
  while (mesh->vertexCount <= f) addVertex(mesh, random.uniform(), random.uniform(), 0);
  bool named = false;
  for (FaceTriple& t : faces) {
    if (t.b == f) {
      t = {t.b, t.c, t.a};
    } else if (t.c == f) {
      t = {t.c, t.a, t.b};
    }
    named = named || t.a == f;
  }
  if (!named) {
    // Vertex f is unreferenced: hang a face on it from an existing edge.
    FaceTriple t = faces[randomIndex(random, f)];
    faces.back() = {f, t.a, t.b};
  }
  setFaces(mesh, faces);
}

void setSomeCoordinatesNotANumber(TestMesh* mesh, TestRandom& random, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t v = randomIndex(random, mesh->vertexCount);
    switch (random.next() % 3) {
      case 0: mesh->x[v] = NOT_A_NUMBER; break;
      case 1: mesh->z[v] = NOT_A_NUMBER; break;
      default: mesh->y[v] = INF; break;
    }
  }
}

// Random faces over random (often lattice-snapped) points: arbitrary soup.
TestMesh makeFaceSoup(TestRandom& random) {
  TestMesh mesh;
  const int32_t v = 3 + randomIndex(random, 22);
  const bool snapped = random.next() % 2;
  for (int32_t i = 0; i < v; ++i) {
    double x = random.uniform(), y = random.uniform(), z = (random.next() % 3 == 0) ? 0.0 : random.uniform();
    if (snapped) {
      x = std::floor(x * 4) / 4;
      y = std::floor(y * 4) / 4;
      z = std::floor(z * 2) / 2;
    }
    addVertex(&mesh, x, y, z);
  }
  std::vector<FaceTriple> faces;
  const int32_t f = randomIndex(random, 41);
  for (int32_t j = 0; j < f; ++j)
    faces.push_back({randomIndex(random, v), randomIndex(random, v), randomIndex(random, v)});
  setFaces(&mesh, faces);
  return mesh;
}

struct Position {
  double x, y, z;
};

TestMesh smallMesh(const std::vector<Position>& points, const std::vector<FaceTriple>& faces) {
  TestMesh mesh;
  for (const Position& p : points) addVertex(&mesh, p.x, p.y, p.z);
  setFaces(&mesh, faces);
  return mesh;
}

// Vertex 0 repeats one obtuse corner (A0 = 1, B0 = 2) 96 times, and vertex 4,
// at the same place, once more; face 0 lies across the edge 1-2 with third
// vertex 3, where every one of these corners splits. Vertex 0 fills its
// records to 31, vertex 3 its neighbour list past 95, so vertex 4's entry is
// refused.
TestMesh makeFullUnfoldingLists() {
  TestMesh mesh;
  addVertex(&mesh, 0, 0, 0);
  addVertex(&mesh, -0.5, 1, 0);
  addVertex(&mesh, 2, 0, 0);
  addVertex(&mesh, 0.6, 2, 0);
  addVertex(&mesh, 0, 0, 0);
  std::vector<FaceTriple> faces = {{1, 3, 2}};
  for (int i = 0; i < 96; ++i) faces.push_back({0, 1, 2});
  faces.push_back({4, 1, 2});
  setFaces(&mesh, faces);
  return mesh;
}

// Vertex 0 is the centre of a fan of 40 acute corners, so it already holds 31
// records when its obtuse corner (in the plane y = 0) splits at vertex 3:
// both split records are dropped, but vertex 0 still enters vertex 3's
// neighbour list although the two share no face.
TestMesh makeSplitWithoutSharedFace() {
  TestMesh mesh;
  addVertex(&mesh, 0, 0, 0);
  addVertex(&mesh, -0.5, 0, 1);
  addVertex(&mesh, 2, 0, 0);
  addVertex(&mesh, 0.6, 0, 2);
  const double pi = std::acos(-1.0);
  const int32_t spokes = 40, rim = mesh.vertexCount;
  for (int32_t i = 0; i < spokes; ++i)
    addVertex(&mesh, std::cos(2 * pi * i / spokes), std::sin(2 * pi * i / spokes), -0.2);
  std::vector<FaceTriple> faces = {{1, 3, 2}};
  for (int32_t i = 0; i < spokes; ++i) faces.push_back({0, rim + i, rim + (i + 1) % spokes});
  faces.push_back({0, 1, 2});
  setFaces(&mesh, faces);
  return mesh;
}

}  // namespace

std::vector<FaceTriple> facesOf(const TestMesh& mesh) {
  std::vector<FaceTriple> faces(mesh.faceCount);
  for (int32_t j = 0; j < mesh.faceCount; ++j)
    faces[j] = {mesh.faces[j], mesh.faces[mesh.faceCount + j], mesh.faces[2 * mesh.faceCount + j]};
  return faces;
}

void setFaces(TestMesh* mesh, const std::vector<FaceTriple>& faces) {
  const int32_t f = static_cast<int32_t>(faces.size());
  mesh->faceCount = f;
  mesh->faces.assign(3 * static_cast<size_t>(f), 0);
  for (int32_t j = 0; j < f; ++j) {
    mesh->faces[j] = faces[j].a;
    mesh->faces[f + j] = faces[j].b;
    mesh->faces[2 * f + j] = faces[j].c;
  }
}

int32_t addVertex(TestMesh* mesh, double x, double y, double z) {
  mesh->x.push_back(x);
  mesh->y.push_back(y);
  mesh->z.push_back(z);
  return mesh->vertexCount++;
}

std::vector<NamedMesh> comparisonMeshes() {
  std::vector<NamedMesh> meshes;
  for (int s = 0; s <= 4; ++s) meshes.push_back({"icosphere " + std::to_string(s), makeIcosphere(s)});
  const struct {
    int n;
    double jitter;
    uint64_t seed;
  } grids[] = {{3, 0.3, 1}, {6, 0.45, 2}, {17, 0.2, 3}, {17, 0.45, 4}, {33, 0.49, 5}, {48, 0.4, 6}};
  for (const auto& g : grids)
    meshes.push_back({"grid n=" + std::to_string(g.n) + " jitter=" + std::to_string(g.jitter),
                      makeJitteredGrid(g.n, g.jitter, g.seed)});

  TestRandom random(20261218);
  {
    TestMesh m = makeJitteredGrid(25, 0.4, 7);
    addRandomHeight(&m, random, 0.05);
    meshes.push_back({"bent grid", m});
  }
  {
    TestMesh m = makeJitteredGrid(20, 0.3, 8);
    addRandomHeight(&m, random, 0.3);
    meshes.push_back({"rough grid", m});
  }
  {
    TestMesh m = makeIcosphere(3);
    addRadialNoise(&m, random, 0.05);
    meshes.push_back({"noisy icosphere", m});
  }
  meshes.push_back({"latitude-longitude sphere", makeLatitudeLongitudeSphere(16, 48)});
  meshes.push_back({"fan of 40", makeFan(40, random)});
  meshes.push_back({"fan of 70", makeFan(70, random)});
  {
    TestMesh m = makeJitteredGrid(12, 0.4, 9);
    duplicateSomeFaces(&m, random, 30);
    meshes.push_back({"duplicate faces", m});
  }
  {
    TestMesh m = makeJitteredGrid(12, 0.4, 10);
    addFins(&m, random, 25);
    meshes.push_back({"edges with three or more faces", m});
  }
  {
    TestMesh m = makeJitteredGrid(10, 0.3, 11);
    addUnreferencedVertices(&m, random, 15);
    meshes.push_back({"unreferenced vertices", m});
  }
  {
    TestMesh m = makeJitteredGrid(12, 0.4, 12);
    addDegenerateFaces(&m, random, 25);
    meshes.push_back({"degenerate faces", m});
  }
  {
    TestMesh m = makeJitteredGrid(12, 0.4, 13);
    addCoincidentCorners(&m, random, 12);
    meshes.push_back({"coincident corners", m});
  }
  {
    TestMesh m = makeJitteredGrid(12, 0.4, 14);
    setSomeCoordinatesNotANumber(&m, random, 4);
    meshes.push_back({"not-a-number coordinates", m});
  }
  {
    TestMesh m = makeJitteredGrid(4, 0.3, 15);
    putFaceCountFirst(&m, random);
    meshes.push_back({"first index equals face count", m});
  }
  {
    TestMesh m;
    for (int i = 0; i < 5; ++i) addVertex(&m, i, i * i, 0);
    meshes.push_back({"no faces", m});
  }
  meshes.push_back({"lone obtuse triangle", smallMesh({{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}}, {{0, 1, 2}})});
  meshes.push_back({"one-step unfolding", smallMesh({{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {0.6, 2, 0}},
                                                    {{0, 1, 2}, {1, 3, 2}})});
  meshes.push_back({"two-step unfolding",
                    smallMesh({{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {2.5, 1, 0}, {1, 3, 0}},
                              {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}})});
  meshes.push_back({"bent unfolding", smallMesh({{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {0.6, 1.5, 1.0}},
                                                {{0, 1, 2}, {1, 3, 2}})});
  meshes.push_back({"full lists of the unfolding", makeFullUnfoldingLists()});
  meshes.push_back({"split vertex that shares no face", makeSplitWithoutSharedFace()});
  // Vertices of high valence, whose faces, edges and records are found
  // through their sorted indexes, and walks that repeat themselves.
  meshes.push_back({"polygon fanned around one corner", makePolygonFan(60)});
  meshes.push_back({"disc fan", makeDiscFan(50)});
  meshes.push_back({"cone fan", makeConeFan(64, 3)});
  meshes.push_back({"latitude-longitude sphere with poles of 200 faces", makeLatitudeLongitudeSphere(4, 200)});
  meshes.push_back({"degenerate gadgets", makeDegenerateGadgets(3)});
  meshes.push_back({"degenerate gadget beside a hub", makeGadgetWithHub(40)});
  {
    // Edges of a high-valence vertex with three or more faces, duplicates in
    // every order and degenerate faces: the face found across an edge must
    // be the lowest-numbered one, as a scan finds it.
    TestRandom hub(20261219);
    TestMesh m = makePolygonFan(48);
    duplicateSomeFaces(&m, hub, 20);
    addFins(&m, hub, 20);
    addDegenerateFaces(&m, hub, 12);
    meshes.push_back({"messy hub", m});
  }
  return meshes;
}

TestMesh meshesSideBySide(const TestMesh& first, const TestMesh& second) {
  TestMesh mesh = first;
  for (int32_t v = 0; v < second.vertexCount; ++v) addVertex(&mesh, second.x[v], second.y[v], second.z[v]);
  std::vector<FaceTriple> faces = facesOf(first);
  for (const FaceTriple& f : facesOf(second))
    faces.push_back({f.a + first.vertexCount, f.b + first.vertexCount, f.c + first.vertexCount});
  setFaces(&mesh, faces);
  return mesh;
}

NamedMesh randomMessyMesh(uint64_t seed) {
  TestRandom random(seed);
  NamedMesh named;
  named.name = "random messy mesh seed " + std::to_string(seed);
  const uint64_t kind = random.next() % 4;
  if (kind == 0) {
    named.mesh = makeFaceSoup(random);
    named.name += " (soup)";
    return named;
  }
  TestMesh m = (kind == 1) ? makeIcosphere(1) : makeJitteredGrid(3 + randomIndex(random, 6), 0.49 * random.uniform(), seed);
  if (kind == 3) addRandomHeight(&m, random, 0.2 * random.uniform());
  if (random.next() % 2) duplicateSomeFaces(&m, random, 1 + randomIndex(random, 4));
  if (random.next() % 2) addFins(&m, random, 1 + randomIndex(random, 4));
  if (random.next() % 2) addDegenerateFaces(&m, random, 1 + randomIndex(random, 3));
  if (random.next() % 3 == 0) addCoincidentCorners(&m, random, 1 + randomIndex(random, 2));
  if (random.next() % 3 == 0) addUnreferencedVertices(&m, random, 1 + randomIndex(random, 3));
  if (random.next() % 5 == 0) setSomeCoordinatesNotANumber(&m, random, 1);
  if (random.next() % 4 == 0) putFaceCountFirst(&m, random);
  named.mesh = m;
  return named;
}

std::vector<std::vector<double>> sourceColumns(const TestMesh& mesh, const std::vector<int32_t>& sources) {
  std::vector<std::vector<double>> columns;
  for (int32_t s : sources) {
    std::vector<double> column(mesh.vertexCount, INF);
    column[s] = 0.0;
    columns.push_back(column);
  }
  return columns;
}

std::vector<std::vector<double>> fieldColumns(const TestMesh& mesh, uint64_t seed) {
  TestRandom random(seed);
  const int32_t v = mesh.vertexCount;
  std::vector<std::vector<double>> columns;
  if (v == 0) return columns;
  // Several seeds with values, the rest far in the different ways far is written.
  {
    std::vector<double> column(v);
    for (double& value : column) value = (random.next() % 2) ? INF : 9999999.0 + random.uniform() * 1e9;
    for (int i = 0; i < 3; ++i) column[randomIndex(random, v)] = random.uniform();
    columns.push_back(column);
  }
  // Odd seeds: not-a-number, minus infinity, values below the heap sentinel
  // and just at it, next to ordinary ones.
  const double odd[] = {NOT_A_NUMBER, -INF, -1e300, -9999999.0, -10000000.5, -3.0, 0.0, -0.0, 9999998.5};
  for (double value : odd) {
    std::vector<double> column(v, INF);
    column[randomIndex(random, v)] = value;
    column[randomIndex(random, v)] = 0.25;
    columns.push_back(column);
  }
  // A dense field: every vertex seeded with some value.
  {
    std::vector<double> column(v);
    for (double& value : column) value = 2 * random.uniform();
    columns.push_back(column);
  }
  return columns;
}
