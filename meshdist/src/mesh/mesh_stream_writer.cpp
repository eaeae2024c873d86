#include "mesh/mesh_stream_writer.h"

#include <algorithm>
#include <cstring>

namespace meshdist {
namespace {

// Appends one link to `stream`; false when out of memory.
bool appendLink(GrowingArray<int32_t>* stream, int32_t other, int32_t side, double length) {
  if (!stream->ensure(stream->size + LINK_WORDS)) return false;
  streamWriteLink(stream->data() + stream->size, other, side, length);
  stream->size += LINK_WORDS;
  return true;
}

// Vertices with more records than this get an index of the records naming
// each of their neighbours; below it scanning the records is cheaper.
constexpr int32_t INDEXED_VERTEX_RECORDS = 32;

// A record of w naming u, by the side word of u's link through it.
struct RecordMention {
  int32_t vertex;
  int32_t side;
};

// For every vertex with more than INDEXED_VERTEX_RECORDS records, the
// mentions of its records, sorted by vertex and then by side (that is, in
// record order): mentions[start[w]] ... mentions[start[w+1]-1].
struct RecordIndex {
  OwnedArray<int32_t> start;  // vertexCount + 1, or empty when no vertex has that many records
  OwnedArray<RecordMention> mentions;
};

int32_t recordCount(const AngleLists* lists, int32_t w) { return lists->angleStart[w + 1] - lists->angleStart[w]; }

bool isIndexed(const AngleLists* lists, int32_t w) { return recordCount(lists, w) > INDEXED_VERTEX_RECORDS; }

// A function object, so that the sort and the search inline the comparison.
struct MentionBefore {
  bool operator()(const RecordMention& p, const RecordMention& q) const {
    return p.vertex < q.vertex || (p.vertex == q.vertex && p.side < q.side);
  }
};

// False when out of memory.
bool recordIndexBuild(RecordIndex* index, const AngleLists* lists, const AngleEnds* ends) {
  const int32_t vertexCount = lists->vertexCount;
  size_t total = 0;
  for (int32_t w = 0; w < vertexCount; ++w) {
    if (isIndexed(lists, w)) total += 2 * static_cast<size_t>(recordCount(lists, w));
  }
  if (total == 0) return true;
  if (total > static_cast<size_t>(INT32_MAX)) return false;
  index->start = OwnedArray<int32_t>::obtain(static_cast<size_t>(vertexCount) + 1);
  if (index->start) index->mentions = OwnedArray<RecordMention>::obtain(total);
  if (!index->mentions) return false;
  int32_t filled = 0;
  for (int32_t w = 0; w < vertexCount; ++w) {
    index->start[w] = filled;
    if (!isIndexed(lists, w)) continue;
    for (int32_t r = lists->angleStart[w]; r < lists->angleStart[w + 1]; ++r) {
      const AngleEnds& record = ends[r];
      index->mentions[filled++] = RecordMention{record.vertexA, linkSide(r, false)};
      // A record naming u on both sides links u once, as its vertexA.
      if (record.vertexB != record.vertexA) index->mentions[filled++] = RecordMention{record.vertexB, linkSide(r, true)};
    }
    std::stable_sort(index->mentions.get() + index->start[w], index->mentions.get() + filled, MentionBefore());
  }
  index->start[vertexCount] = filled;
  return true;
}

// The candidates (edgeCandidateBefore order), and where those of the vertex being laid
// out begin: the neighbours asked about lie near it in most meshes, so a
// short walk from there finds them before a search of the whole array would.
struct CandidateCursor {
  const EdgeCandidate* begin;
  const EdgeCandidate* end;
  const EdgeCandidate* at;  // the first candidate whose owner is u or later
};

constexpr int32_t CANDIDATE_WALK = 8;

// The first candidate whose owner is w or later.
const EdgeCandidate* firstCandidateOf(const CandidateCursor& cursor, int32_t w) {
  const EdgeCandidate* p = cursor.at;
  for (int32_t step = 0; step < CANDIDATE_WALK; ++step) {
    if (p != cursor.end && p->owner < w) {
      ++p;
    } else if (p != cursor.begin && (p - 1)->owner >= w) {
      --p;
    } else {
      return p;
    }
  }
  return std::lower_bound(cursor.begin, cursor.end, w,
                          [](const EdgeCandidate& c, int32_t owner) { return c.owner < owner; });
}

// The length of an edge that a side of an obtuse corner of w shares with u
// and that no record of w names, or false when w has no such side towards u.
// A vertex's candidates are sorted by the vertex they name: a few are
// scanned, a hub's many searched.
bool findEdgeCandidate(const CandidateCursor& cursor, int32_t w, int32_t u, double* length) {
  const EdgeCandidate* end = cursor.end;
  const EdgeCandidate* p = firstCandidateOf(cursor, w);
  for (int32_t step = 0; p != end && p->owner == w && p->named < u; ++step, ++p) {
    if (step == CANDIDATE_WALK) {
      p = std::lower_bound(p, end, EdgeCandidate{w, u, 0.0}, edgeCandidateBefore);
      break;
    }
  }
  if (p == end || p->owner != w || p->named != u) return false;
  *length = p->length;
  return true;
}

// Appends the links of u's entry for w: one per record of w that names u, in
// record order, or the edge link. The number appended, or -1 when out of
// memory.
int32_t appendEntryLinks(GrowingArray<int32_t>* stream, const AngleLists* lists, const AngleEnds* ends,
                         const AngleShape* shapes, const RecordIndex* index, const CandidateCursor& candidates,
                         int32_t u, int32_t w) {
  int32_t count = 0;
  if (isIndexed(lists, w)) {
    const RecordMention* end = index->mentions.get() + index->start[w + 1];
    const RecordMention* begin = index->mentions.get() + index->start[w];
    const RecordMention* p = std::lower_bound(begin, end, RecordMention{u, INT32_MIN}, MentionBefore());
    for (; p != end && p->vertex == u; ++p) {
      const int32_t r = sideRecord(p->side);
      const bool onSideB = sideFromVertexB(p->side);
      if (!appendLink(stream, onSideB ? ends[r].vertexA : ends[r].vertexB, p->side, onSideB ? shapes[r].lengthB : shapes[r].lengthA)) return -1;
      count += 1;
    }
  } else {
    // Whether a record names u follows no pattern a branch predictor could
    // learn: every record's link is written, and only those naming u are
    // kept (the next write lands on a link that was not). A record naming u
    // on both sides links u once, as its vertexA.
    const int32_t first = lists->angleStart[w];
    const int32_t last = lists->angleStart[w + 1];
    if (!stream->ensure(stream->size + LINK_WORDS * (static_cast<size_t>(last - first) + 1))) return -1;
    int32_t* link = stream->data() + stream->size;
    for (int32_t r = first; r < last; ++r) {
      const AngleEnds record = ends[r];
      const bool onSideA = record.vertexA == u;
      const bool names = onSideA || record.vertexB == u;
      streamWriteLink(link, onSideA ? record.vertexB : record.vertexA, linkSide(r, !onSideA),
                      onSideA ? shapes[r].lengthA : shapes[r].lengthB);
      link += names ? LINK_WORDS : 0;
      count += names ? 1 : 0;
    }
    stream->size += LINK_WORDS * static_cast<size_t>(count);
  }
  // An edge without a record of w across it (its corners were obtuse and
  // found no split) still carries the front. The link's other vertex is u
  // itself, never accepted during u's step, so the spare record it names is
  // never read for a two-point update.
  double length;
  if (count == 0 && findEdgeCandidate(candidates, w, u, &length)) {
    if (!appendLink(stream, u, linkSide(lists->angleStart[lists->vertexCount], false), length)) return -1;
    count = 1;
  }
  return count;
}

// The layout reads the records of every neighbour, scattered over the
// record array: ask for them a few vertices ahead.
constexpr int32_t START_LOOKAHEAD = 32;
constexpr int32_t RECORD_LOOKAHEAD = 16;
constexpr int32_t FIXUP_LOOKAHEAD = 16;

void prefetchNeighbourRecords(const AngleLists* lists, const AngleEnds* ends, const AngleShape* shapes, int32_t u) {
  if (u + START_LOOKAHEAD < lists->vertexCount) {
    const int32_t ahead = u + START_LOOKAHEAD;
    for (int32_t i = lists->neighbourStart[ahead]; i < lists->neighbourStart[ahead + 1]; ++i) {
      __builtin_prefetch(lists->angleStart.get() + lists->neighbours[i]);
    }
  }
  if (u + RECORD_LOOKAHEAD < lists->vertexCount) {
    const int32_t ahead = u + RECORD_LOOKAHEAD;
    for (int32_t i = lists->neighbourStart[ahead]; i < lists->neighbourStart[ahead + 1]; ++i) {
      const int32_t w = lists->neighbours[i];
      // An indexed vertex's records are read through its index.
      if (isIndexed(lists, w)) continue;
      // Eight records' ends to a cache line.
      const int32_t first = lists->angleStart[w];
      const int32_t last = lists->angleStart[w + 1];
      for (int32_t r = first; r < last; r += 8) __builtin_prefetch(ends + r);
      if (first < last) __builtin_prefetch(ends + last - 1);
      // The links take their lengths from the shapes: about a third of them
      // name u, so all of w's are asked for.
      const char* shapeBytes = reinterpret_cast<const char*>(shapes + first);
      const char* shapesEnd = reinterpret_cast<const char*>(shapes + last);
      for (; shapeBytes < shapesEnd; shapeBytes += 64) __builtin_prefetch(shapeBytes);
      if (first < last) __builtin_prefetch(shapesEnd - 1);
    }
  }
}

// The records' shapes become the array the march reads, fitted to the
// records with one spare shape after the last; the builder wrote them there.
bool takeShapes(Mesh* mesh, AngleLists* lists) {
  const size_t count = static_cast<size_t>(mesh->angleCount);
  if (!lists->shapes.resizeInto(&mesh->angleShapes, count + 1)) return false;
  // The ends stay while the stream is written: give back the builder's room
  // first (the larger block serves as well).
  static_cast<void>(lists->ends.resize(count + 1));
  // The edge links name the spare; their two-point update is never due.
  mesh->angleShapes[count] = AngleShape{0.0, 1.0, 1.0};
  return true;
}

}  // namespace

MeshStatus meshBuildLayout(Mesh* mesh, AngleLists* lists) {
  const int32_t vertexCount = lists->vertexCount;
  const size_t vertices = static_cast<size_t>(vertexCount);
  mesh->angleCount = lists->angleStart[vertexCount];
  if (!takeShapes(mesh, lists)) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  const AngleEnds* ends = lists->ends.get();
  const AngleShape* shapes = mesh->angleShapes.get();
  mesh->streamStart = OwnedArray<int32_t>::obtain(vertices + 1);
  if (!mesh->streamStart) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  RecordIndex index;
  if (!recordIndexBuild(&index, lists, ends)) return MeshStatus::OUT_OF_MEMORY_VERTICES;

  // Room for a link per side of every record and per unnamed side (exact
  // for most meshes but for neighbours entered twice), or for two links per
  // entry if that is more (a closed mesh's count), and for the slack: growing
  // the block by doubling would copy it. (A block fitted to within a few
  // words was seen to leave malloc's heap larger after every build of a
  // 100k-vertex grid.)
  const size_t entryTotal = static_cast<size_t>(lists->neighbourStart[vertexCount]);
  const size_t linkTotal =
      std::max(2 * static_cast<size_t>(mesh->angleCount) + lists->edgeCandidateCount, 2 * entryTotal);
  CandidateCursor candidates;
  candidates.begin = lists->edgeCandidates.get();
  candidates.end = candidates.begin + lists->edgeCandidateCount;
  candidates.at = candidates.begin;
  GrowingArray<int32_t> stream;
  bool built = stream.reserve(STREAM_HEADER_WORDS * vertices + ENTRY_WORDS * entryTotal + LINK_WORDS * linkTotal +
                              STREAM_SLACK_WORDS + 16);
  for (int32_t u = 0; u < vertexCount && built; ++u) {
    prefetchNeighbourRecords(lists, ends, shapes, u);
    // The header and the entries first, then the links behind them.
    const size_t start = stream.size;
    const int32_t firstEntry = lists->neighbourStart[u];
    const int32_t entryCount = lists->neighbourStart[u + 1] - firstEntry;
    const size_t linksAt = start + streamHeadWords(entryCount);
    if (!stream.ensure(linksAt)) {
      built = false;
      break;
    }
    mesh->streamStart[u] = static_cast<int32_t>(start);
    while (candidates.at != candidates.end && candidates.at->owner < u) ++candidates.at;
    stream.size = linksAt;
    int32_t linkCount = 0;
    for (int32_t i = 0; i < entryCount; ++i) {
      const int32_t w = lists->neighbours[firstEntry + i];
      const int32_t links = appendEntryLinks(&stream, lists, ends, shapes, &index, candidates, u, w);
      if (links < 0) {
        built = false;
        break;
      }
      // The start of w's lists is written once every start is known.
      streamWriteEntry(streamEntry(stream.data() + start, i), w, links, 0);
      linkCount += links;
    }
    if (!built || stream.size > static_cast<size_t>(INT32_MAX)) {
      built = false;
      break;
    }
    streamWriteHeader(stream.data() + start, entryCount, linkCount);
  }
  if (!built) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  mesh->streamStart[vertexCount] = static_cast<int32_t>(stream.size);
  // With every start known, each entry learns where its neighbour's lists
  // begin: one pass in stream order, which the processor streams in; the
  // starts it looks up are a small array.
  for (int32_t u = 0; u < vertexCount; ++u) {
    int32_t* header = stream.data() + mesh->streamStart[u];
    if (u + FIXUP_LOOKAHEAD < vertexCount) {
      const int32_t* ahead = stream.data() + mesh->streamStart[u + FIXUP_LOOKAHEAD];
      for (const int32_t* entry = streamEntries(ahead); entry != streamEntriesEnd(ahead); entry += ENTRY_WORDS) {
        __builtin_prefetch(mesh->streamStart.get() + entryNeighbour(entry));
      }
    }
    for (int32_t i = 0; i < streamEntryCount(header); ++i) {
      int32_t* entry = streamEntry(header, i);
      *entryListsStartWord(entry) = mesh->streamStart[entryNeighbour(entry)];
    }
  }
  // Give back the unused room but for the slack that the march's read-ahead
  // may address past the last vertex; keep the larger block if that fails.
  for (int32_t i = 0; i < STREAM_SLACK_WORDS && built; ++i) built = stream.append(0);
  if (!built) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  static_cast<void>(stream.block.resize(stream.size));
  mesh->stream = std::move(stream.block);
  return MeshStatus::OK;
}


}  // namespace meshdist
