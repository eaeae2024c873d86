#include "build/obtuse_unfolding.h"

#include <cmath>
#include <cstring>

namespace meshdist {
namespace {

// Everything a walk's next step depends on besides the corner itself.
struct WalkState {
  double xA, yA, xB, yB;
  int32_t vertexA, vertexB, face, third;
};
static_assert(sizeof(WalkState) == 4 * sizeof(double) + 4 * sizeof(int32_t), "compared byte for byte");

}  // namespace

UnfoldingResult splitObtuseAngle(AngleBuilder* builder, int32_t face, int32_t o, int32_t a0,
                                 int32_t b0, int32_t stepLimit) {
  const MeshGeometry* geometry = builderGeometry(builder);
  const double a = vertexDistance(geometry, o, a0);
  const double b = vertexDistance(geometry, o, b0);
  const double c = vertexDistance(geometry, a0, b0);
  // The corner plane: o at the origin, b0 at (b, 0), a0 at (e, g).
  const double e = (b * b + a * a - c * c) / (2.0 * b);
  const double g = std::sqrt(a * a - e * e);
  if (g == 0.0 || std::isnan(g)) return {UnfoldingOutcome::DEGENERATE_CORNER, 0};
  const double m = -(e / g);

  int32_t vertexA = a0, vertexB = b0;
  double xA = e, yA = g, xB = b, yB = 0.0;
  int32_t across, s;
  if (!findTriangleAcrossEdge(geometry, face, a0, b0, &across, &s)) {
    return {UnfoldingOutcome::NO_FACE_ACROSS, 0};
  }
  // The length of the edge crossed; the next edge's is one of the two
  // lengths to s (the distance is the same bits either way round).
  double l = c;
  WalkState kept{};
  for (int32_t step = 1; step <= stepLimit; ++step) {
    const WalkState now{xA, yA, xB, yB, vertexA, vertexB, across, s};
    if (step > 1 && std::memcmp(&now, &kept, sizeof now) == 0) {
      return {UnfoldingOutcome::PERIODIC, step - 1};
    }
    if ((step & (step - 1)) == 0) kept = now;
    const double dx = xB - xA;
    const double dy = yB - yA;
    const double edgeLength = std::sqrt(dx * dx + dy * dy);
    const double cosTheta = dx / edgeLength;
    double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
    if (yA > yB) sinTheta = -sinTheta;

    const double sA = vertexDistance(geometry, vertexA, s);
    const double sB = vertexDistance(geometry, vertexB, s);
    const double along = (l * l + sA * sA - sB * sB) / (2.0 * l);
    const double acrossDistance = std::sqrt(sA * sA - along * along);
    // Unfolded on the left of the directed edge A->B, away from the face just left.
    const double xS = xA + along * cosTheta - acrossDistance * sinTheta;
    const double yS = yA + along * sinTheta + acrossDistance * cosTheta;

    if (xS > 0 && yS / xS > m) {
      const double r2 = xS * xS + yS * yS;
      const double r = std::sqrt(r2);
      if (builderAngleCount(builder) < MAX_VERTEX_ANGLES) {
        builderAppendAngle(builder,
                           AngleSides{AngleShape{(e * xS + g * yS) / std::sqrt((e * e + g * g) * r2), a, r}, a0, s});
      }
      if (builderAngleCount(builder) < MAX_VERTEX_ANGLES) {
        builderAppendAngle(builder, AngleSides{AngleShape{xS / r, r, b}, s, b0});
      }
      if (builderNeighbourCount(builder, s) < MAX_VERTEX_NEIGHBOURS) builderAppendNeighbour(builder, s, o);
      return {UnfoldingOutcome::SPLIT, step};
    }
    // Once a position is not a number every later one is too: no split can follow.
    if (std::isnan(xS) || std::isnan(yS)) return {UnfoldingOutcome::NOT_A_NUMBER, step};

    if (xS < 0) {
      vertexA = s;
      xA = xS;
      yA = yS;
      l = sB;
    } else {
      vertexB = s;
      xB = xS;
      yB = yS;
      l = sA;
    }
    const int32_t left = across;
    if (!findTriangleAcrossEdge(geometry, left, vertexA, vertexB, &across, &s)) {
      return {UnfoldingOutcome::RAN_OFF_MESH, step};
    }
  }
  return {UnfoldingOutcome::STEP_LIMIT, stepLimit};
}

}  // namespace meshdist
