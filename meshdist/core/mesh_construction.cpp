// meshCreate: geometry, angle records and neighbour lists, then the compact
// layout the march reads, then the working state.
#include <cstring>

#include "angle_records.h"
#include "core_memory.h"
#include "mesh.h"
#include "mesh_geometry.h"

namespace {

// For every vertex u, the records that name u as a far vertex, as pairs
// (owner, record index), ordered by owner and then by record.
struct NamingRecords {
  // The pairs of u are at start[u] ... start[u+1]-1 in both arrays below.
  int32_t* start;  // vertexCount + 1
  int32_t* owner;
  int32_t* angle;
};

void namingRelease(NamingRecords* naming) {
  coreRelease(naming->start);
  coreRelease(naming->owner);
  coreRelease(naming->angle);
}

// A counting sort in linear time: count the pairs of each far vertex, turn the counts into
// offsets, then fill. On failure nothing stays allocated.
bool namingBuild(NamingRecords* naming, const AngleLists* lists) {
  const int32_t vertexCount = lists->vertexCount;
  const int32_t angleCount = lists->angleStart[vertexCount];
  size_t pairs = 0;
  for (int32_t r = 0; r < angleCount; ++r) {
    // A record whose two far vertices coincide gives one pair, not two. The counting and filling
    // loops below make the same distinction; if they differed, the fill would miss or overrun its
    // slots.
    pairs += lists->angles[r].vertexA == lists->angles[r].vertexB ? 1 : 2;
  }
  naming->start = coreAllocateArray<int32_t>(static_cast<size_t>(vertexCount) + 1);
  naming->owner = coreAllocateArray<int32_t>(pairs);
  naming->angle = coreAllocateArray<int32_t>(pairs);
  if (!naming->start || !naming->owner || !naming->angle) {
    namingRelease(naming);
    return false;
  }
  int32_t* start = naming->start;
  std::memset(start, 0, (static_cast<size_t>(vertexCount) + 1) * sizeof(int32_t));
  for (int32_t r = 0; r < angleCount; ++r) {
    const AngleSides& record = lists->angles[r];
    // Counts go one place up so that the running sum yields starts: counts 2, 0, 3 are stored as
    // 0, 2, 0, 3 and become 0, 2, 2, 5.
    start[record.vertexA + 1] += 1;
    if (record.vertexB != record.vertexA) start[record.vertexB + 1] += 1;
  }
  for (int32_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  // Owners are visited in ascending order, and each owner's records too, which leaves every naming
  // list sorted without a separate sort. The binary search in namingFirstOfOwner depends on that.
  for (int32_t w = 0; w < vertexCount; ++w) {
    for (int32_t r = lists->angleStart[w]; r < lists->angleStart[w + 1]; ++r) {
      const AngleSides& record = lists->angles[r];
      const int32_t slotA = start[record.vertexA]++;
      naming->owner[slotA] = w;
      naming->angle[slotA] = r;
      if (record.vertexB != record.vertexA) {
        const int32_t slotB = start[record.vertexB]++;
        naming->owner[slotB] = w;
        naming->angle[slotB] = r;
      }
    }
  }
  // The fill used each start as a cursor and left it at the end of its list, so 0, 2, 2, 5 is now
  // 2, 2, 5, 5. Shifting from the top down reads each value before it is overwritten and restores
  // the offsets.
  for (int32_t v = vertexCount; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;
  return true;
}

// First pair of u's naming list whose owner is w (the list is sorted by owner).
int32_t namingFirstOfOwner(const NamingRecords* naming, int32_t u, int32_t w) {
  // If w owns none of u's pairs, the result is the place where w would stand, possibly start[u +
  // 1]. The caller must therefore test both the bound and the owner before using it.
  int32_t low = naming->start[u], high = naming->start[u + 1];
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (naming->owner[middle] < w) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Whether w is a corner of one of u's faces (the neighbours the corner walk
// itself enters), as opposed to a vertex only the unfolding entered.
bool sharesFace(const MeshGeometry* geometry, int32_t u, int32_t w) {
  for (int32_t i = geometry->triangleStart[u]; i < geometry->triangleStart[u + 1]; ++i) {
    int32_t next, previous;
    triangleCorner(geometry->triangles[geometry->vertexTriangles[i]], u, &next, &previous);
    if (next == w || previous == w) return true;
  }
  return false;
}

// Number of links of u's entry for w; writes them (LINK_WORDS each) when
// `words` is not null.
int32_t entryLinks(const MeshGeometry* geometry, const AngleLists* lists, const NamingRecords* naming,
                   int32_t u, int32_t w, int32_t* words) {
  // meshBuildLayout calls this twice per entry, first to size the stream and then to fill it. The
  // count must not depend on `words`, or the second pass would write outside the space reserved by
  // the first.
  int32_t count = 0;
  const int32_t end = naming->start[u + 1];
  for (int32_t i = namingFirstOfOwner(naming, u, w); i < end && naming->owner[i] == w; ++i) {
    if (words) {
      const int32_t r = naming->angle[i];
      const AngleSides& record = lists->angles[r];
      int32_t* link = words + LINK_WORDS * count;
      // The link names the record's other far vertex. If both are u, vertexA is taken as u's side
      // and the link names u itself.
      const bool uIsB = record.vertexA != u;
      link[0] = uIsB ? record.vertexA : record.vertexB;
      // The low bit tells which side u is on: record 5 gives 10 when u is vertexA and 11 when u is
      // vertexB.
      link[1] = 2 * r + (uIsB ? 1 : 0);
      const double length = uIsB ? record.lengthB : record.lengthA;
      // The double fills two 32-bit words that may not be aligned for a double, hence the byte
      // copy.
      std::memcpy(link + 2, &length, sizeof(double));
    }
    count += 1;
  }
  // Only a neighbour that shares a face gets this substitute link; one entered by unfolding alone
  // keeps a count of zero.
  if (count == 0 && sharesFace(geometry, u, w)) {
    // Its other vertex is u itself, never accepted during u's step, so the
    // spare record it names is never read for a two-point update.
    if (words) {
      words[0] = u;
      // This index is one past the last real record: with 7 records the word is 14, which is
      // record 7 with side bit 0.
      words[1] = 2 * lists->angleStart[lists->vertexCount];
      const double length = vertexDistance(geometry, u, w);
      std::memcpy(words + 2, &length, sizeof(double));
    }
    count = 1;
  }
  return count;
}

// Sizes every vertex's list, allocates, writes the lists, then fills the coefficients. On failure
// the arrays already obtained stay in the mesh for the caller to release, while the naming lists
// are released here on every path.
MeshStatus meshBuildLayout(Mesh* mesh, const MeshGeometry* geometry, const AngleLists* lists) {
  const int32_t vertexCount = lists->vertexCount;
  const size_t vertices = static_cast<size_t>(vertexCount);
  mesh->angleCount = lists->angleStart[vertexCount];

  NamingRecords naming{nullptr, nullptr, nullptr};
  if (!namingBuild(&naming, lists)) return MeshStatus::OUT_OF_MEMORY_VERTICES;

  mesh->streamStart = coreAllocateArray<int32_t>(vertices + 1);
  if (!mesh->streamStart) {
    namingRelease(&naming);
    return MeshStatus::OUT_OF_MEMORY_VERTICES;
  }
  size_t words = 0;
  for (int32_t u = 0; u < vertexCount; ++u) {
    // The check at the end of the previous round guarantees that this offset fits 32 bits; the
    // same check covers the final offset after the loop.
    mesh->streamStart[u] = static_cast<int32_t>(words);
    words += 1;  // the word count
    for (int32_t i = lists->neighbourStart[u]; i < lists->neighbourStart[u + 1]; ++i) {
      const int32_t links = entryLinks(geometry, lists, &naming, u, lists->neighbours[i], nullptr);
      words += ENTRY_WORDS + static_cast<size_t>(LINK_WORDS) * static_cast<size_t>(links);
    }
    if (words > static_cast<size_t>(INT32_MAX)) {
      namingRelease(&naming);
      return MeshStatus::OUT_OF_MEMORY_VERTICES;
    }
  }
  mesh->streamStart[vertexCount] = static_cast<int32_t>(words);
  mesh->stream = coreAllocateArray<int32_t>(words);
  mesh->angleCoefficients = coreAllocateArray<AngleCoefficients>(static_cast<size_t>(mesh->angleCount) + 1);
  if (!mesh->stream || !mesh->angleCoefficients) {
    namingRelease(&naming);
    return MeshStatus::OUT_OF_MEMORY_VERTICES;
  }

  for (int32_t u = 0; u < vertexCount; ++u) {
    // A list begins with its length, not counting that word itself: starts of 10 and 25 give 14.
    int32_t* word = mesh->stream + mesh->streamStart[u];
    *word++ = mesh->streamStart[u + 1] - mesh->streamStart[u] - 1;
    for (int32_t i = lists->neighbourStart[u]; i < lists->neighbourStart[u + 1]; ++i) {
      const int32_t w = lists->neighbours[i];
      // The links are written first, behind the entry's fixed words, because their number is only
      // known on return and is needed for word[1] and for the step to the next entry.
      const int32_t links = entryLinks(geometry, lists, &naming, u, w, word + ENTRY_WORDS);
      word[0] = w;
      word[1] = links;
      // The sizing pass has already set all offsets, so this is valid even for a neighbour whose
      // own list is not yet written.
      word[2] = mesh->streamStart[w];
      word += ENTRY_WORDS + LINK_WORDS * links;
    }
  }
  namingRelease(&naming);

  // The coefficient pass, after every record of every vertex exists.
  for (int32_t r = 0; r < mesh->angleCount; ++r) {
    const Angle angle = angleComplete(lists->angles[r]);
    mesh->angleCoefficients[r] =
        AngleCoefficients{angle.slopeA, angle.slopeB, angle.quadA, angle.quadB, angle.offsetA, angle.offsetB};
  }
  // Defined values for the spare slot that the substitute links of entryLinks name.
  mesh->angleCoefficients[mesh->angleCount] = AngleCoefficients{0, 0, 0, 0, 0, 0};
  return MeshStatus::OK;
}

}  // namespace

Mesh* meshCreate(const double* x, const double* y, const double* z, const int32_t* faces,
                 int32_t vertexCount, int32_t faceCount, MeshStatus* status) {
  // Counts are tested first because meshFindInvalidFace treats a negative face count as no rows
  // and would find nothing wrong.
  if (vertexCount < 0 || faceCount < 0) {
    *status = MeshStatus::INVALID_COUNT;
    return nullptr;
  }
  // This has to precede loading, which uses the face indices as array subscripts without checking
  // them.
  if (meshFindInvalidFace(faces, faceCount, vertexCount) >= 0) {
    *status = MeshStatus::INVALID_FACE_INDEX;
    return nullptr;
  }

  MeshGeometry geometry;
  *status = meshLoadGeometry(&geometry, x, y, z, faces, vertexCount, faceCount);
  if (*status != MeshStatus::OK) return nullptr;

  AngleLists lists;
  *status = buildAngleRecords(&geometry, &lists);
  if (*status != MeshStatus::OK) {
    geometryRelease(&geometry);
    return nullptr;
  }

  Mesh* mesh = coreAllocateArray<Mesh>(1);
  if (mesh) {
    // Null pointers from the start let meshDestroy take a mesh whose layout stopped halfway.
    std::memset(mesh, 0, sizeof(Mesh));
    mesh->vertexCount = vertexCount;
    mesh->faceCount = faceCount;
    *status = meshBuildLayout(mesh, &geometry, &lists);
  } else {
    *status = MeshStatus::OUT_OF_MEMORY_VERTICES;
  }
  // Only the layout reads these, so they go whether it succeeded or not.
  angleListsRelease(&lists);
  geometryRelease(&geometry);
  if (*status == MeshStatus::OK && !marchStateCreate(&mesh->work, vertexCount)) {
    *status = MeshStatus::OUT_OF_MEMORY_VERTICES;
  }
  if (*status != MeshStatus::OK) {
    // The mesh is null here if its own allocation failed, which meshDestroy accepts.
    meshDestroy(mesh);
    return nullptr;
  }
  return mesh;
}
