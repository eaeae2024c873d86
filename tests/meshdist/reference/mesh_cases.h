// Meshes and initial columns on which the production core and the reference
// must agree bit for bit: clean surfaces, bent and noisy ones, and messy
// meshes of the kinds that scanned or hand-made data contain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostile_meshes.h"
#include "test_meshes.h"

struct NamedMesh {
  std::string name;
  TestMesh mesh;
};

struct FaceTriple {
  int32_t a, b, c;
};

std::vector<FaceTriple> facesOf(const TestMesh& mesh);
void setFaces(TestMesh* mesh, const std::vector<FaceTriple>& faces);
int32_t addVertex(TestMesh* mesh, double x, double y, double z);

// The fixed table of the comparison: clean, bent, noisy and messy meshes.
std::vector<NamedMesh> comparisonMeshes();

// Both meshes in one, where they are, the second's vertices numbered after
// the first's.
TestMesh meshesSideBySide(const TestMesh& first, const TestMesh& second);

// A small random mesh of one of several messy kinds, reproducible from its seed.
NamedMesh randomMessyMesh(uint64_t seed);

// Initial columns: sources (0 at one vertex, +infinity elsewhere) and field
// columns with several seeds, far values, not-a-number and very low values.
std::vector<std::vector<double>> sourceColumns(const TestMesh& mesh, const std::vector<int32_t>& sources);
std::vector<std::vector<double>> fieldColumns(const TestMesh& mesh, uint64_t seed);
