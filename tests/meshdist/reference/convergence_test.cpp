// Accuracy of the production core: fast marching is first order, so the
// error against the exact distance shrinks in proportion to the edge length,
// and splitting obtuse corners makes jittered planar meshes more accurate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "march_runners.h"
#include "mesh_cases.h"

namespace {

struct Accuracy {
  double edgeLength;  // mean edge length
  double meanError;
  double maxError;
};

double meanEdgeLength(const TestMesh& mesh) {
  double sum = 0;
  for (int32_t j = 0; j < mesh.faceCount; ++j) {
    int32_t v[3] = {mesh.faces[j], mesh.faces[mesh.faceCount + j], mesh.faces[2 * mesh.faceCount + j]};
    for (int k = 0; k < 3; ++k) sum += euclideanDistance(mesh, v[k], v[(k + 1) % 3]);
  }
  return sum / (3.0 * mesh.faceCount);
}

Accuracy measure(const TestMesh& mesh, int32_t source, const std::vector<double>& distances,
                 const std::function<double(int32_t, int32_t)>& exact) {
  Accuracy accuracy{meanEdgeLength(mesh), 0, 0};
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    double error = std::fabs(distances[i] - exact(source, i));
    accuracy.meanError += error;
    accuracy.maxError = std::max(accuracy.maxError, error);
  }
  accuracy.meanError /= mesh.vertexCount;
  return accuracy;
}

std::vector<double> coreDistances(const TestMesh& mesh, const std::vector<double>& initial) {
  DistanceColumns distances;
  std::string failure;
  EXPECT_TRUE(coreMarches(mesh, {initial}, &distances, &failure)) << failure;
  return distances.empty() ? std::vector<double>(mesh.vertexCount, 0.0) : distances[0];
}

// Exact distances inside the given radius around the source, far elsewhere:
// this takes the source's own singularity out of the error.
std::vector<double> exactDisc(const TestMesh& mesh, int32_t source, double radius,
                              const std::function<double(int32_t, int32_t)>& exact) {
  std::vector<double> initial(mesh.vertexCount, std::numeric_limits<double>::infinity());
  for (int32_t i = 0; i < mesh.vertexCount; ++i)
    if (exact(source, i) <= radius) initial[i] = exact(source, i);
  initial[source] = 0.0;
  return initial;
}

// Least-squares slope of log(error) against log(edge length).
double fittedOrder(const std::vector<Accuracy>& levels, double Accuracy::*error) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(levels.size());
  for (const Accuracy& a : levels) {
    double x = std::log(a.edgeLength), y = std::log(a.*error);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void expectFirstOrder(const std::vector<Accuracy>& levels, double minimumReduction, double minimumOrder,
                      double minimumMaxReduction, double minimumMaxOrder) {
  std::string table;
  for (const Accuracy& a : levels) {
    char line[128];
    std::snprintf(line, sizeof line, "  h %.5f  mean %.3e  max %.3e\n", a.edgeLength, a.meanError, a.maxError);
    table += line;
  }
  SCOPED_TRACE(table);
  for (size_t i = 1; i < levels.size(); ++i) {
    EXPECT_GE(levels[i - 1].meanError / levels[i].meanError, minimumReduction) << "level " << i;
    EXPECT_GE(levels[i - 1].maxError / levels[i].maxError, minimumMaxReduction) << "level " << i;
  }
  EXPECT_GT(fittedOrder(levels, &Accuracy::meanError), minimumOrder);
  EXPECT_GT(fittedOrder(levels, &Accuracy::maxError), minimumMaxOrder);
}

// The thresholds come from measurement. From a single source vertex the
// error shrinks like h log(1/h) (the source is a singularity of the distance),
// so halving the edge length gains only a factor of about 1.4 to 1.6 at these
// sizes; with exact values seeded around the source the scheme shows its first
// order and every halving halves the mean error.
struct Refinement {
  double disc;  // radius of the exactly seeded disc, 0 for a single source
  double meanReduction, meanOrder, maxReduction, maxOrder;
};

TEST(Convergence, IcosphereAgainstGreatCircleDistance) {
  const Refinement refinements[] = {{0.0, 1.3, 0.5, 1.3, 0.5}, {0.3, 1.7, 0.85, 1.35, 0.5}};
  for (const Refinement& r : refinements) {
    SCOPED_TRACE("disc radius " + std::to_string(r.disc));
    std::vector<Accuracy> levels;
    for (int s = 3; s <= 6; ++s) {
      TestMesh mesh = makeIcosphere(s);
      auto exact = [&](int32_t a, int32_t b) { return greatCircleDistance(mesh, a, b); };
      levels.push_back(measure(mesh, 0, coreDistances(mesh, exactDisc(mesh, 0, r.disc, exact)), exact));
    }
    expectFirstOrder(levels, r.meanReduction, r.meanOrder, r.maxReduction, r.maxOrder);
  }
}

TEST(Convergence, JitteredGridAgainstEuclideanDistance) {
  struct GridRefinement {
    Refinement refinement;
    double jitter;
    std::vector<int> sizes;
  };
  const GridRefinement refinements[] = {{{0.0, 1.3, 0.5, 1.3, 0.5}, 0.3, {33, 65, 129, 257}},
                                        {{0.2, 1.7, 0.85, 1.7, 0.85}, 0.3, {17, 33, 65, 129}},
                                        {{0.2, 1.7, 0.85, 1.2, 0.55}, 0.45, {17, 33, 65, 129}}};
  for (const GridRefinement& g : refinements) {
    SCOPED_TRACE("disc radius " + std::to_string(g.refinement.disc) + ", jitter " + std::to_string(g.jitter));
    std::vector<Accuracy> levels;
    for (int n : g.sizes) {
      TestMesh mesh = makeJitteredGrid(n, g.jitter, 77);
      const int32_t centre = n / 2 + n * (n / 2);
      auto exact = [&](int32_t a, int32_t b) { return euclideanDistance(mesh, a, b); };
      levels.push_back(
          measure(mesh, centre, coreDistances(mesh, exactDisc(mesh, centre, g.refinement.disc, exact)), exact));
    }
    expectFirstOrder(levels, g.refinement.meanReduction, g.refinement.meanOrder, g.refinement.maxReduction,
                     g.refinement.maxOrder);
  }
}

TEST(Convergence, SplittingObtuseCornersImprovesJitteredGrid) {
  TestMesh mesh = makeJitteredGrid(65, 0.45, 91);
  const int32_t centre = 32 + 65 * 32;
  auto exact = [&](int32_t a, int32_t b) { return euclideanDistance(mesh, a, b); };
  Accuracy withSplits = measure(mesh, centre, coreDistances(mesh, sourceColumns(mesh, {centre})[0]), exact);
  reference::BuildOptions noSplits;
  noSplits.splitObtuseAngles = false;
  Accuracy without =
      measure(mesh, centre, referenceMarches(mesh, sourceColumns(mesh, {centre}), noSplits)[0], exact);
  EXPECT_LT(withSplits.meanError, 0.5 * without.meanError)
      << "with splits " << withSplits.meanError << ", without " << without.meanError;
  EXPECT_LT(withSplits.maxError, without.maxError);
}

}  // namespace
