// Generated meshes that are hard on construction: vertices of very high
// valence, thin fans and walks over degenerate faces. Shared by the core
// tests and the construction benchmark.
#pragma once

#include <cstdint>

#include "test_meshes.h"

// One convex planar polygon of `faceCount` + 2 corners on the unit circle,
// fanned around its first corner the way an OBJ reader splits a polygon:
// faces (0, i, i+1). Many corners at the rim are obtuse.
TestMesh makePolygonFan(int32_t faceCount);

// A flat disc: a centre vertex and `faceCount` rim vertices on the unit
// circle, faces (centre, i, i+1) closing around.
TestMesh makeDiscFan(int32_t faceCount);

// A cone: an apex above the centre of a rim of `faceCount` vertices, faces
// (apex, i, i+1) closing around, the rim radius jittered by a seeded
// generator so that rim corners differ.
TestMesh makeConeFan(int32_t faceCount, uint64_t seed);

// Latitude-longitude sphere: each pole is named by `longitudes` faces.
TestMesh makeLatitudeLongitudeSphere(int32_t latitudes, int32_t longitudes);

// `copies` disjoint copies of a three-vertex gadget: vertices (0, 0, -2.25),
// (1.5, 1.5, 1.5), (-1.5, -1.5, -1.5), faces (2 2 1), (2 2 1), (0 2 1). The
// corner at vertex 0 is obtuse, and its walk bounces between the two
// coincident degenerate faces across the opposite edge without ever
// splitting. Copy k is shifted by 10 k along x.
TestMesh makeDegenerateGadgets(int32_t copies);

// The gadget with a hub: vertex 2 also carries a fan of `hubFaces` faces,
// so every step of the gadget's walk crosses an edge of a vertex of valence
// about `hubFaces`.
TestMesh makeGadgetWithHub(int32_t hubFaces);

// The small icosphere with the first corner of face `face` pulled towards
// the midpoint of its opposite edge, leaving `pull` of its distance: a
// corner just short of 180 degrees whose walk laps the sphere for thousands
// of steps before it splits.
TestMesh makeSphereWithFlatCorner(int32_t face, double pull);
