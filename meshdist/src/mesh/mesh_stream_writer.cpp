#include "mesh/mesh_stream_writer.h"

#include <algorithm>
#include <cstring>

namespace meshdist {
namespace {

// The records that name each vertex: mentions[start[u]] ... mentions[start[u+1]-1]
// are the side words of u's links through them (linkSide: the record, and
// whether u is its vertexB), in record order, so that the records of one
// owner form one run. A record naming u on both sides names it once, as its
// vertexA. Built by counting, two passes over the records' ends: reading
// them once per named vertex costs far less than scanning every
// neighbour's records for each vertex.
struct RecordMentions {
  OwnedArray<int32_t> start;  // vertexCount + 1
  OwnedArray<int32_t> mentions;
};

// `cursor` (vertexCount elements, any contents) is scratch. False when out
// of memory.
bool mentionsBuild(RecordMentions* index, const AngleLists* lists, const AngleEnds* ends, int32_t* cursor) {
  const size_t vertices = static_cast<size_t>(lists->vertexCount);
  const int32_t recordCount = lists->angleStart[lists->vertexCount];
  index->start = OwnedArray<int32_t>::obtain(vertices + 1);
  if (!index->start) return false;
  int32_t* start = index->start.get();
  std::memset(start, 0, (vertices + 1) * sizeof(int32_t));
  for (int32_t r = 0; r < recordCount; ++r) {
    const AngleEnds record = ends[r];
    start[record.vertexA + 1] += 1;
    start[record.vertexB + 1] += record.vertexB != record.vertexA ? 1 : 0;
  }
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  index->mentions = OwnedArray<int32_t>::obtain(static_cast<size_t>(start[vertices]) + 1);
  if (!index->mentions) return false;
  std::memcpy(cursor, start, vertices * sizeof(int32_t));
  int32_t* mentions = index->mentions.get();
  for (int32_t r = 0; r < recordCount; ++r) {
    const AngleEnds record = ends[r];
    mentions[cursor[record.vertexA]++] = linkSide(r, false);
    // Written always, kept only for a second vertex (the next write of
    // vertexA's list lands on it otherwise; the block has one spare).
    const bool second = record.vertexB != record.vertexA;
    mentions[second ? cursor[record.vertexB] : static_cast<int32_t>(start[vertices])] = linkSide(r, true);
    cursor[record.vertexB] += second ? 1 : 0;
  }
  return true;
}

// The candidates in owner order, and where those of the vertex being laid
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
bool findEdgeCandidate(const CandidateCursor& cursor, int32_t w, int32_t u, double* length) {
  const EdgeCandidate* end = cursor.end;
  const EdgeCandidate* p = firstCandidateOf(cursor, w);
  for (; p != end && p->owner == w; ++p) {
    if (p->named == u) {
      *length = p->length;
      return true;
    }
  }
  return false;
}

// Appends the links of u's entry for w: one per record of w that names u, in
// record order (`first` ... `last` are the mentions of u), or the edge link.
// The number appended, or -1 when out of memory.
int32_t appendEntryLinks(GrowingArray<int32_t>* stream, const AngleLists* lists, const AngleEnds* ends,
                         const AngleShape* shapes, const int32_t* first, const int32_t* last,
                         const CandidateCursor& candidates, int32_t u, int32_t w) {
  const int32_t lowSide = linkSide(lists->angleStart[w], false);
  const int32_t highSide = linkSide(lists->angleStart[w + 1], false);
  const int32_t* p = first;
  // Most vertices are named by a dozen records: a scan beats a search there.
  if (last - first > 16) {
    p = std::lower_bound(first, last, lowSide);
  } else {
    while (p != last && *p < lowSide) ++p;
  }
  const int32_t* q = p;
  while (q != last && *q < highSide) ++q;
  const int32_t count = static_cast<int32_t>(q - p);
  if (count > 0) {
    if (!stream->ensure(stream->size + LINK_WORDS * static_cast<size_t>(count))) return -1;
    int32_t* link = stream->data() + stream->size;
    for (; p != q; ++p, link += LINK_WORDS) {
      const int32_t r = sideRecord(*p);
      const bool onSideB = sideFromVertexB(*p);
      streamWriteLink(link, onSideB ? ends[r].vertexA : ends[r].vertexB, *p,
                      onSideB ? shapes[r].lengthB : shapes[r].lengthA);
    }
    stream->size += LINK_WORDS * static_cast<size_t>(count);
    return count;
  }
  // An edge without a record of w across it (its corners were obtuse and
  // found no split) still carries the front. The link's other vertex is u
  // itself, never accepted during u's step, so the spare record it names is
  // never read for a two-point update.
  double length;
  if (!findEdgeCandidate(candidates, w, u, &length)) return 0;
  if (!stream->ensure(stream->size + LINK_WORDS)) return -1;
  streamWriteLink(stream->data() + stream->size, u, linkSide(lists->angleStart[lists->vertexCount], false), length);
  stream->size += LINK_WORDS;
  return 1;
}

// The layout reads the records that name a vertex, scattered over the
// record arrays, and the record ranges of its neighbours: ask for them a few
// vertices ahead.
constexpr int32_t START_LOOKAHEAD = 32;
constexpr int32_t RECORD_LOOKAHEAD = 16;

void prefetchLinkSources(const AngleLists* lists, const RecordMentions* index, const AngleEnds* ends,
                         const AngleShape* shapes, int32_t u) {
  if (u + START_LOOKAHEAD < lists->vertexCount) {
    const int32_t ahead = u + START_LOOKAHEAD;
    for (int32_t i = lists->neighbourStart[ahead]; i < lists->neighbourStart[ahead + 1]; ++i) {
      __builtin_prefetch(lists->angleStart.get() + lists->neighbours[i]);
    }
  }
  if (u + RECORD_LOOKAHEAD < lists->vertexCount) {
    const int32_t ahead = u + RECORD_LOOKAHEAD;
    for (int32_t i = index->start[ahead]; i < index->start[ahead + 1]; ++i) {
      const int32_t r = sideRecord(index->mentions[i]);
      __builtin_prefetch(ends + r);
      __builtin_prefetch(shapes + r);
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
  RecordMentions index;
  if (!mentionsBuild(&index, lists, ends, mesh->streamStart.get())) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  // An entry for a neighbour w whose lists are not written yet waits for
  // w's start: the entries waiting for w form a chain through their own
  // start words, from streamStart[w] until w's turn (stream positions; -1
  // ends a chain). At w's turn they are written while they are still in
  // cache, so no second pass over the stream is needed.
  int32_t* waiting = mesh->streamStart.get();
  for (size_t v = 0; v < vertices; ++v) waiting[v] = -1;

  // One link per mention and at most one per unnamed side, which is exact
  // but for neighbours entered twice, and the slack: most meshes fill the
  // estimate to the word, and growing the block by doubling would copy it.
  const size_t entryTotal = static_cast<size_t>(lists->neighbourStart[vertexCount]);
  const size_t linkTotal = static_cast<size_t>(index.start[vertexCount]) + lists->edgeCandidateCount;
  CandidateCursor candidates;
  candidates.begin = lists->edgeCandidates.get();
  candidates.end = candidates.begin + lists->edgeCandidateCount;
  candidates.at = candidates.begin;
  GrowingArray<int32_t> stream;
  bool built = stream.reserve(STREAM_HEADER_WORDS * vertices + ENTRY_WORDS * entryTotal + LINK_WORDS * linkTotal +
                              STREAM_SLACK_WORDS + 16);
  for (int32_t u = 0; u < vertexCount && built; ++u) {
    prefetchLinkSources(lists, &index, ends, shapes, u);
    // The header and the entries first, then the links behind them.
    const size_t start = stream.size;
    const int32_t firstEntry = lists->neighbourStart[u];
    const int32_t entryCount = lists->neighbourStart[u + 1] - firstEntry;
    const size_t linksAt = start + streamHeadWords(entryCount);
    if (!stream.ensure(linksAt)) {
      built = false;
      break;
    }
    for (int32_t at = waiting[u]; at >= 0;) {
      const int32_t next = stream.data()[at];
      stream.data()[at] = static_cast<int32_t>(start);
      at = next;
    }
    mesh->streamStart[u] = static_cast<int32_t>(start);
    stream.size = linksAt;
    while (candidates.at != candidates.end && candidates.at->owner < u) ++candidates.at;
    const int32_t* firstMention = index.mentions.get() + index.start[u];
    const int32_t* lastMention = index.mentions.get() + index.start[u + 1];
    int32_t linkCount = 0;
    for (int32_t i = 0; i < entryCount; ++i) {
      const int32_t w = lists->neighbours[firstEntry + i];
      const int32_t links =
          appendEntryLinks(&stream, lists, ends, shapes, firstMention, lastMention, candidates, u, w);
      if (links < 0) {
        built = false;
        break;
      }
      int32_t* entry = streamEntry(stream.data() + start, i);
      if (w <= u) {
        streamWriteEntry(entry, w, links, mesh->streamStart[w]);
      } else {
        streamWriteEntry(entry, w, links, waiting[w]);
        waiting[w] = static_cast<int32_t>(entryListsStartWord(entry) - stream.data());
      }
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
  // Give back the unused room but for the slack that the march's read-ahead
  // may address past the last vertex; keep the larger block if that fails.
  for (int32_t i = 0; i < STREAM_SLACK_WORDS && built; ++i) built = stream.append(0);
  if (!built) return MeshStatus::OUT_OF_MEMORY_VERTICES;
  static_cast<void>(stream.block.resize(stream.size));
  mesh->stream = std::move(stream.block);
  return MeshStatus::OK;
}

}  // namespace meshdist
