// Writing the stream the march reads (its layout and reader: mesh_stream.h),
// once every record of every vertex exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "build/angle_records.h"
#include "build/mesh_geometry.h"
#include "mesh/mesh_record.h"
#include "mesh/mesh_stream.h"

namespace meshdist {

// Writing, while a mesh is built: a vertex's header, its entries at
// streamEntry(header, i), and its links from streamLinks(header) on.
inline size_t streamHeadWords(int32_t entryCount) {
  return STREAM_HEADER_WORDS + static_cast<size_t>(ENTRY_WORDS) * static_cast<size_t>(entryCount);
}
inline int32_t* streamEntry(int32_t* header, int32_t i) { return header + STREAM_HEADER_WORDS + ENTRY_WORDS * i; }
inline void streamWriteHeader(int32_t* header, int32_t entryCount, int32_t linkCount) {
  header[0] = entryCount;
  header[1] = linkCount;
}
inline void streamWriteEntry(int32_t* entry, int32_t neighbour, int32_t linkCount, int32_t listsStart) {
  entry[0] = neighbour;
  entry[1] = linkCount;
  entry[2] = listsStart;
}
inline int32_t* entryListsStartWord(int32_t* entry) { return entry + 2; }
inline void streamWriteLink(int32_t* link, int32_t other, int32_t side, double length) {
  link[0] = other;
  link[1] = side;
  std::memcpy(link + 2, &length, sizeof(double));
}

// The stream, its starts and the shapes of `mesh` (a fresh record with its
// vertexCount set) from the finished lists, whose records' block becomes the
// shapes. OK or OUT_OF_MEMORY_VERTICES; on failure the owners hold what was
// built so far and release it.
MeshStatus meshBuildLayout(Mesh* mesh, AngleLists* lists);

}  // namespace meshdist
