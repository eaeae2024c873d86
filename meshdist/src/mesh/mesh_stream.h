// The per-vertex stream of 32-bit words that the march reads: its layout and
// the reader the march uses. The writer the build uses is beside it
// (mesh_stream_writer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace meshdist {

// The lists the march reads when it accepts a vertex u lie in one stream of
// 32-bit words, vertex after vertex, so that one run of cache lines holds
// them: a header (u's entry count and link count), then the entries of u's
// neighbour list in list order, then the links of all entries, entry after
// entry.
// An entry: the neighbour w, its link count, and where w's own lists begin
//   (so that they can be fetched early, while w waits in the heap).
// A link, one per record of w that names u, in record order: the record's
//   other far vertex, 2 * record index + (1 when u is the record's vertexB),
//   and the record's side from w to u (a double in two words).
// A neighbour that shares a face with u but has no record naming u (its
// corners there were obtuse and found no split) gets one edge link instead:
// other vertex u itself, the spare record, and the edge's length.
constexpr int32_t STREAM_HEADER_WORDS = 2;
constexpr int32_t ENTRY_WORDS = 3;
constexpr int32_t LINK_WORDS = 4;
// Zero words after the last vertex's lists, so that reading ahead of any
// vertex's lists stays inside the stream.
constexpr int32_t STREAM_SLACK_WORDS = 128;

// Reading: a vertex's lists start at `header` = stream + streamStart[u].
inline int32_t streamEntryCount(const int32_t* header) { return header[0]; }
inline int32_t streamLinkCount(const int32_t* header) { return header[1]; }
inline const int32_t* streamEntries(const int32_t* header) { return header + STREAM_HEADER_WORDS; }
inline const int32_t* streamEntriesEnd(const int32_t* header) {
  return streamEntries(header) + ENTRY_WORDS * streamEntryCount(header);
}
// The links follow the entries.
inline const int32_t* streamLinks(const int32_t* header) { return streamEntriesEnd(header); }
inline const int32_t* streamLinksEnd(const int32_t* header) {
  return streamLinks(header) + LINK_WORDS * streamLinkCount(header);
}

inline int32_t entryNeighbour(const int32_t* entry) { return entry[0]; }
inline int32_t entryLinkCount(const int32_t* entry) { return entry[1]; }
inline int32_t entryListsStart(const int32_t* entry) { return entry[2]; }

// The second word of a link: the record's index, and whether u is the
// record's vertexB.
inline int32_t linkSide(int32_t record, bool fromVertexB) { return 2 * record + (fromVertexB ? 1 : 0); }
inline int32_t sideRecord(int32_t side) { return side >> 1; }
inline bool sideFromVertexB(int32_t side) { return (side & 1) != 0; }

inline int32_t linkOtherVertex(const int32_t* link) { return link[0]; }
inline int32_t linkRecord(const int32_t* link) { return sideRecord(link[1]); }
inline bool linkFromVertexB(const int32_t* link) { return sideFromVertexB(link[1]); }
inline double linkLength(const int32_t* link) {
  double length;
  std::memcpy(&length, link + 2, sizeof(double));
  return length;
}

}  // namespace meshdist
