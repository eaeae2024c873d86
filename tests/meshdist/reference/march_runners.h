// Runs marches on one TestMesh through the production core and through the
// reference, so the tests can compare the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference_fast_marching.h"
#include "test_meshes.h"

using DistanceColumns = std::vector<std::vector<double>>;

// Builds the mesh with the core, runs every column, releases the mesh.
// Returns false (with the core's reason in *failure) if the build failed.
// With targets each column holds only their rows, in their order.
bool coreMarches(const TestMesh& mesh, const DistanceColumns& initial, DistanceColumns* distances,
                 std::string* failure, const std::vector<int32_t>* targets = nullptr, int32_t threads = 0);

DistanceColumns referenceMarches(const TestMesh& mesh, const DistanceColumns& initial,
                                 reference::BuildOptions options = reference::BuildOptions(),
                                 reference::UnfoldingStats* stats = nullptr);

// Equal bit patterns, or both not a number. Lists the first few differences
// (vertex, both values) in *report; returns the number of differing vertices.
int32_t countBitDifferences(const std::vector<double>& core, const std::vector<double>& ref, std::string* report);

// The step limit of the unfolding walk that the comparisons use.
int32_t unfoldingStepLimit();
