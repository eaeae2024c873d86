/*
 * Releases, checks and measures meshes. A mesh's arrays are freed through pointers held in its
 * record, so the contents go before the record, and emptying the record lets the two steps happen
 * at different times.
 */
#include "mesh.h"

#include "core_memory.h"

void meshReleaseContents(Mesh* mesh) {
  coreRelease(mesh->angleShapes);
  coreRelease(mesh->stream);
  coreRelease(mesh->streamStart);
  *mesh = Mesh{};
}

void meshDestroy(Mesh* mesh) {
  if (!mesh) return;
  meshReleaseContents(mesh);
  coreRelease(mesh);
}

int32_t meshFindInvalidFace(const int32_t* faces, int32_t faceCount, int32_t vertexCount) {
  const size_t rows = faceCount > 0 ? static_cast<size_t>(faceCount) : 0;
  for (size_t j = 0; j < rows; ++j) {
    for (size_t k = 0; k < 3; ++k) {
      // The matrix is column-major: with 4 faces, corner 1 of face 2 is at 1 * 4 + 2 = 6.
      const int32_t v = faces[k * rows + j];
      if (v < 0 || v >= vertexCount) return static_cast<int32_t>(j);
    }
  }
  return -1;
}

const char* meshStatusText(MeshStatus status) {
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

size_t meshMemoryBytes(const Mesh* mesh) {
  if (!mesh) return 0;
  const size_t vertices = static_cast<size_t>(mesh->vertexCount);
  // The extra elements are the end offset of streamStart and the spare angle record.
  return sizeof(Mesh) + (vertices + 1) * sizeof(int32_t) + mesh->streamWords * sizeof(int32_t) +
         (static_cast<size_t>(mesh->angleCount) + 1) * sizeof(AngleShape);
}
