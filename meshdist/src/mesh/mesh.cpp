/*
 * Checks faces against the vertex count, puts a build status into words, and measures or destroys
 * a mesh record.
 */
#include "meshdist/mesh.h"

#include "mesh/mesh_record.h"

namespace meshdist {

template <>
void release<Mesh>(Mesh* mesh) noexcept {
  // The arrays go back with the destructor, before the record's own block, which must have come
  // from coreAllocate.
  releaseRecord(mesh);
}

int32_t findInvalidFace(const MeshInput& input) noexcept {
  const int32_t rows = input.faceCount > 0 ? input.faceCount : 0;
  for (int32_t j = 0; j < rows; ++j) {
    for (ptrdiff_t k = 0; k < 3; ++k) {
      // With strides 3 and 1, corner 2 of face 4 is faces[4 * 3 + 2 * 1], that is faces[14].
      const int32_t v = input.faces[j * input.faceStride + k * input.cornerStride];
      if (v < 0 || v >= input.vertexCount) return j;
    }
  }
  return -1;
}

const char* meshStatusText(MeshStatus status) noexcept {
  switch (status) {
    case MeshStatus::OK:
      return "Mesh built";
    case MeshStatus::OUT_OF_MEMORY_TRIANGLES:
      return "Out of memory for triangles";
    case MeshStatus::OUT_OF_MEMORY_VERTICES:
      return "Out of memory for vertiexes";
    case MeshStatus::INVALID_FACE_INDEX:
      return "A face names a vertex outside the vertex list";
    case MeshStatus::INVALID_COUNT:
      return "Negative vertex or face count";
  }
  return "Unknown mesh status";
}

int32_t meshVertexCount(const Mesh& mesh) noexcept { return mesh.vertexCount; }

// Includes the spare shape and the stream's slack; after releaseArrays only sizeof(Mesh) remains.
size_t meshMemoryBytes(const Mesh& mesh) noexcept {
  return sizeof(Mesh) + mesh.streamStart.bytes() + mesh.stream.bytes() + mesh.angleShapes.bytes();
}

}  // namespace meshdist
