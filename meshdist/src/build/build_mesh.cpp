// buildMesh: geometry, angle records and neighbour lists, then the stream
// the march reads. Every stage's arrays are owners: a failure anywhere
// returns, and what was built is released on the way out.
#include "meshdist/mesh.h"

#include "build/angle_records.h"
#include "build/mesh_geometry.h"
#include "mesh/mesh_record.h"
#include "mesh/mesh_stream_writer.h"

namespace meshdist {

Owned<Mesh> buildMesh(const MeshInput& input, MeshStatus* status) noexcept {
  if (input.vertexCount < 0 || input.faceCount < 0) {
    *status = MeshStatus::INVALID_COUNT;
    return Owned<Mesh>();
  }
  if (findInvalidFace(input) >= 0) {
    *status = MeshStatus::INVALID_FACE_INDEX;
    return Owned<Mesh>();
  }

  MeshGeometry geometry;
  *status = meshLoadGeometry(&geometry, input);
  if (*status != MeshStatus::OK) return Owned<Mesh>();

  AngleLists lists;
  *status = buildAngleRecords(&geometry, &lists);
  if (*status != MeshStatus::OK) return Owned<Mesh>();
  // The lists carry all the layout needs: the geometry goes before the
  // mesh's own blocks are obtained, which lowers the build's peak.
  geometry = MeshGeometry();

  Owned<Mesh> mesh = obtainRecord<Mesh>();
  if (!mesh) {
    *status = MeshStatus::OUT_OF_MEMORY_VERTICES;
    return mesh;
  }
  mesh->vertexCount = input.vertexCount;
  *status = meshBuildLayout(mesh.get(), &lists);
  if (*status != MeshStatus::OK) mesh.reset();
  return mesh;
}

}  // namespace meshdist
