/*
 * Computes approximate distances over a triangle mesh by letting a front spread from seeded
 * vertices in order of increasing distance. meshBuild must run first: it fills the face lists,
 * then buildAngleRecords turns each corner into records, splitting obtuse corners by unfolding
 * neighbouring faces into a plane. propagateFront then marches over those records with a binary
 * heap and can run again on the same mesh, since it resets the heap and every distance. The heap's
 * positions steer the march: -1 means not yet queued, 0 popped and final, and a positive value is
 * the vertex's heap slot.
 */
#include "reference_fast_marching.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reference {

// A missing vertex counts as a right angle. A side of length zero gives 0 / 0, not a number, which
// callers must expect. The two divisions in sequence are part of the result's exact bits, so
// merging them could change the last digit.
double angleCosine(const std::vector<Vertex>& vertexArray, int32_t v, int32_t a, int32_t b) {
  if (v == NO_VERTEX || a == NO_VERTEX || b == NO_VERTEX) return 0.0;
  const Vertex& pv = vertexArray[v];
  const Vertex& pa = vertexArray[a];
  const Vertex& pb = vertexArray[b];
  double px = pa.x - pv.x, py = pa.y - pv.y, pz = pa.z - pv.z;
  double qx = pb.x - pv.x, qy = pb.y - pv.y, qz = pb.z - pv.z;
  double dot = px * qx + py * qy + pz * qz;
  double lengthP = std::sqrt(px * px + py * py + pz * pz);
  double lengthQ = std::sqrt(qx * qx + qy * qy + qz * qz);
  return dot / lengthP / lengthQ;
}

double vertexDistance(const std::vector<Vertex>& vertexArray, int32_t a, int32_t b) {
  if (a == NO_VERTEX || b == NO_VERTEX) return FAR_DISTANCE;
  const Vertex& pa = vertexArray[a];
  const Vertex& pb = vertexArray[b];
  double dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Prepares what twoPointUpdate needs from the cosine and the two lengths, which must be set
// before. Written out, quadA is the squared side opposite the corner divided by lengthB squared,
// and quadB the same over lengthA squared. For a right angle with lengths 3 and 4, both slopes are
// -2, quadA is 25/16, quadB is 25/9, and the offsets are -9 and -16.
void computeAngleCoefficients(Angle* r) {
  r->sineSquared = 1.0 - r->cosine * r->cosine;
  r->slopeA = ((r->lengthA * r->cosine) * 2.0) / r->lengthB - 2.0;
  r->slopeB = ((r->lengthB * r->cosine) * 2.0) / r->lengthA - 2.0;
  r->lengthASquared = r->lengthA * r->lengthA;
  r->lengthBSquared = r->lengthB * r->lengthB;
  r->quadA = 1.0 - ((r->slopeB + 1.0) * r->lengthASquared) / r->lengthBSquared;
  r->quadB = 1.0 - ((r->slopeA + 1.0) * r->lengthBSquared) / r->lengthASquared;
  r->offsetA = -(r->lengthASquared * r->sineSquared);
  r->offsetB = -(r->lengthBSquared * r->sineSquared);
}

void meshBuild(Mesh* mesh, const double* x, const double* y, const double* z, const int32_t* faces,
               int32_t vertexCount, int32_t faceCount, BuildOptions options) {
  mesh->options = options;
  mesh->stats = UnfoldingStats();
  mesh->vertexCount = vertexCount;
  mesh->faceCount = faceCount;
  // Assigning fresh elements drops the lists of an earlier build, so a Mesh can be built again.
  mesh->triangleArray.assign(faceCount, Triangle());
  mesh->vertexArray.assign(vertexCount, Vertex());
  for (int32_t i = 0; i < vertexCount; ++i) {
    mesh->vertexArray[i].x = x[i];
    mesh->vertexArray[i].y = y[i];
    mesh->vertexArray[i].z = z[i];
  }
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t j = 0; j < faceCount; ++j)
      mesh->triangleArray[j].vertices[k] = faces[k * faceCount + j];
  // Every face enters the lists of its three corners, whatever its first index.
  for (int32_t j = 0; j < faceCount; ++j)
    for (int32_t k = 0; k < 3; ++k)
      mesh->vertexArray[mesh->triangleArray[j].vertices[k]].triangles.push_back(j);
  // Needs the coordinates and the complete face lists of all vertices, because a walk may cross
  // faces far from the corner it starts at.
  buildAngleRecords(mesh);
  mesh->heap.positions.assign(vertexCount, -1);
  // A march queues a vertex at most once, so one slot per vertex plus slot 0 is enough. The array
  // must exist before heapReset writes the sentinel.
  mesh->heap.entries.assign(static_cast<size_t>(vertexCount) + 1, HeapEntry{0.0, NO_VERTEX});
  heapReset(&mesh->heap);
}

// Takes the first face in a's list, other than the excluded one, that b's list also holds. The
// lists are filled in face order, so where several faces share the edge the lowest-numbered one
// wins. For face {1,3,2} with a = 1 and b = 2 the third vertex is 3. On false the outputs are left
// untouched.
bool findTriangleAcrossEdge(const Mesh& mesh, int32_t excludedFace, int32_t a, int32_t b,
                            int32_t* face, int32_t* third) {
  const std::vector<int32_t>& aFaces = mesh.vertexArray[a].triangles;
  const std::vector<int32_t>& bFaces = mesh.vertexArray[b].triangles;
  for (int32_t f : aFaces) {
    if (f == excludedFace) continue;
    if (std::find(bFaces.begin(), bFaces.end(), f) == bFaces.end()) continue;
    const int32_t* v = mesh.triangleArray[f].vertices;
    int32_t s;
    if (v[0] == a)
      s = (v[1] == b) ? v[2] : v[1];
    else if (v[1] == a)
      s = (v[0] == b) ? v[2] : v[0];
    else
      s = (v[0] == b) ? v[1] : v[0];
    *face = f;
    *third = s;
    return true;
  }
  return false;
}

namespace {

// What the walk's next step depends on besides the corner: the edge it
// crosses, where its ends lie in the plane, the face beyond and its third
// vertex.
struct WalkState {
  double xA, yA, xB, yB;
  int32_t vertexA, vertexB, face, third;
};

// Compares bits, not values: 0.0 and -0.0 compare equal but can lead to different later results,
// and only an identical state proves that the walk will repeat.
bool sameBits(const WalkState& p, const WalkState& q) {
  auto same = [](double u, double w) { return std::memcmp(&u, &w, sizeof u) == 0; };
  return same(p.xA, q.xA) && same(p.yA, q.yA) && same(p.xB, q.xB) && same(p.yB, q.yB) &&
         p.vertexA == q.vertexA && p.vertexB == q.vertexB && p.face == q.face && p.third == q.third;
}

bool isPowerOfTwo(int32_t n) { return (n & (n - 1)) == 0; }

}  // namespace

// The walk of one corner; the candidates it tested.
int32_t walkObtuseAngle(Mesh* mesh, int32_t face, int32_t o, int32_t a0, int32_t b0, int32_t stepLimit);

// Applies the shared budget to one walk. With 10 candidates left, the walk may test 10; if it uses
// them all the budget is 0, and each later walk still gets WALK_STEP_FLOOR, unless the step limit
// is lower.
void splitObtuseAngle(Mesh* mesh, int32_t face, int32_t o, int32_t a0, int32_t b0) {
  int32_t stepLimit = mesh->options.unfoldingStepLimit;
  const int64_t left = std::max<int64_t>(WALK_STEP_FLOOR, mesh->walkBudgetLeft);
  const bool shortened = left < stepLimit;
  if (shortened) stepLimit = static_cast<int32_t>(left);
  const int64_t endedBefore = mesh->stats.endedAtStepLimit;
  const int32_t tested = walkObtuseAngle(mesh, face, o, a0, b0, stepLimit);
  // The walk returns only its count, so a change in the counter tells whether it stopped at the
  // limit instead of ending in another way.
  if (shortened && mesh->stats.endedAtStepLimit > endedBefore) mesh->stats.endedShortened++;
  mesh->stats.candidatesTested += tested;
  mesh->walkBudgetLeft = std::max<int64_t>(0, mesh->walkBudgetLeft - tested);
}

// Puts corner o at the origin, b0 on the x-axis at (b, 0) and a0 at (e, g), then unfolds face
// after face across the far edge until a vertex splits the angle into two acute ones. With o = (0,
// 0), a0 = (-0.5, 1) and b0 = (2, 0), e is -0.5, g is 1 and m is 0.5. Returns 0 when no candidate
// was tested.
int32_t walkObtuseAngle(Mesh* mesh, int32_t face, int32_t o, int32_t a0, int32_t b0, int32_t stepLimit) {
  std::vector<Vertex>& vs = mesh->vertexArray;
  UnfoldingStats& stats = mesh->stats;
  stats.obtuseCorners++;

  const double a = vertexDistance(vs, o, a0);
  const double b = vertexDistance(vs, o, b0);
  const double c = vertexDistance(vs, a0, b0);
  const double e = (b * b + a * a - c * c) / (2.0 * b);
  const double g = std::sqrt(a * a - e * e);
  const double m = -(e / g);

  int32_t vertexA = a0, vertexB = b0;
  double xA = e, yA = g, xB = b, yB = 0.0;
  int32_t f, s;
  if (!findTriangleAcrossEdge(*mesh, face, a0, b0, &f, &s)) {
    stats.endedAtBoundary++;
    return 0;
  }
  // Such a corner can never be split: m is infinite or not a number.
  if (!(g > 0.0)) {
    stats.endedHopeless++;
    return 0;
  }
  // The state before candidate 1, 2, 4, 8, ... is kept: a walk whose state
  // comes back bit for bit repeats itself for ever without a split, and ends
  // before the candidate whose state equals the one kept.
  WalkState kept{};
  for (int32_t step = 1;; ++step) {
    const WalkState now{xA, yA, xB, yB, vertexA, vertexB, f, s};
    if (mesh->options.stopRepeatingWalks && step > 1 && sameBits(now, kept)) {
      stats.endedPeriodic++;
      return step - 1;
    }
    // Keeping states at doubling steps finds a loop without storing the path. If the walk repeats
    // every 3 steps from the start, the state kept at step 4 comes back at step 7, and 6
    // candidates are counted.
    if (isPowerOfTwo(step)) kept = now;
    stats.longestWalk = std::max(stats.longestWalk, step);
    double dx = xB - xA, dy = yB - yA;
    double edgeLength = std::sqrt(dx * dx + dy * dy);
    double cosTheta = (xB - xA) / edgeLength;
    double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
    // The square root loses the sign of the sine, which is negative when the edge falls from A to
    // B.
    if (yA > yB) sinTheta = -sinTheta;

    double l = vertexDistance(vs, vertexA, vertexB);
    double sA = vertexDistance(vs, vertexA, s);
    double sB = vertexDistance(vs, vertexB, s);
    // Places s from the mesh's edge lengths alone: along is its foot on the edge measured from A,
    // across its height over the edge, on the side away from the corner. If rounding makes a
    // radicand negative, the position is not a number and the walk ends below.
    double along = (l * l + sA * sA - sB * sB) / (2.0 * l);
    double across = std::sqrt(sA * sA - along * along);
    double xS = xA + along * cosTheta - across * sinTheta;
    double yS = yA + along * sinTheta + across * cosTheta;

    // xS > 0 makes the angle to b0 acute, and yS / xS > m makes the angle to a0 acute, m being the
    // slope of the perpendicular to a0. A vertex at (0.6, 2) with m = 0.5 passes, since 2 / 0.6 is
    // about 3.33.
    if (xS > 0.0 && yS / xS > m) {
      stats.splits++;
      stats.longestSplitWalk = std::max(stats.longestSplitWalk, step);
      double r2 = xS * xS + yS * yS;
      double r = std::sqrt(r2);
      Vertex& corner = vs[o];
      if (static_cast<int32_t>(corner.angles.size()) < MAX_VERTEX_ANGLES) {
        Angle first;
        first.cosine = (e * xS + g * yS) / std::sqrt((e * e + g * g) * r2);
        first.vertexA = a0;
        first.vertexB = s;
        first.lengthA = a;
        first.lengthB = r;
        corner.angles.push_back(first);
      }
      // Checked again because the first record may have taken the last place. The cosine is simply
      // xS / r, as b0 lies on the x-axis.
      if (static_cast<int32_t>(corner.angles.size()) < MAX_VERTEX_ANGLES) {
        Angle second;
        second.cosine = xS / r;
        second.vertexA = s;
        second.vertexB = b0;
        second.lengthA = r;
        second.lengthB = b;
        corner.angles.push_back(second);
      }
      Vertex& split = vs[s];
      // The march visits only the neighbours of a popped vertex. Without this entry, popping s
      // would not update o, although o's new records depend on s.
      if (static_cast<int32_t>(split.neighbours.size()) < MAX_VERTEX_NEIGHBOURS) split.neighbours.push_back(o);
      return step;
    }
    // Once a plane position is not a number every later one is too.
    if (std::isnan(xS) || std::isnan(yS)) {
      stats.endedHopeless++;
      return step;
    }
    // The candidate replaces one end of the edge, and the walk goes on across the new edge. One
    // left of the y-axis replaces A; any other replaces B.
    if (xS < 0.0) {
      vertexA = s;
      xA = xS;
      yA = yS;
    } else {
      vertexB = s;
      xB = xS;
      yB = yS;
    }
    if (step >= stepLimit) {
      stats.endedAtStepLimit++;
      return step;
    }
    int32_t lastFace = f;
    // Excluding the face just unfolded keeps the walk from turning straight back.
    if (!findTriangleAcrossEdge(*mesh, lastFace, vertexA, vertexB, &f, &s)) {
      stats.endedAtBoundary++;
      return step;
    }
  }
}

// Handles vertices in index order, so the walks of lower-numbered vertices draw on the budget
// first. Coefficients are computed in a last pass, which covers plain records and those written by
// splits alike.
void buildAngleRecords(Mesh* mesh) {
  std::vector<Vertex>& vs = mesh->vertexArray;
  for (Vertex& v : vs) {
    v.angles.clear();
    v.neighbours.clear();
  }
  mesh->walkBudgetLeft = mesh->options.walkBudgetBase + mesh->options.walkBudgetPerFace * mesh->faceCount;
  for (int32_t v = 0; v < mesh->vertexCount; ++v) {
    // Index loop: splitObtuseAngle may grow other vertices' lists meanwhile.
    for (size_t i = 0; i < vs[v].triangles.size(); ++i) {
      int32_t face = vs[v].triangles[i];
      const int32_t* corners = mesh->triangleArray[face].vertices;
      int32_t k = (corners[0] == v) ? 0 : (corners[1] == v) ? 1 : 2;
      int32_t a = corners[(k + 1) % 3];
      int32_t b = corners[(k + 2) % 3];
      std::vector<int32_t>& nb = vs[v].neighbours;
      // A neighbour shared by two faces is listed once. Unlike the entries added by splits, these
      // have no upper limit.
      if (std::find(nb.begin(), nb.end(), a) == nb.end()) nb.push_back(a);
      if (std::find(nb.begin(), nb.end(), b) == nb.end()) nb.push_back(b);
      double c = angleCosine(vs, v, a, b);
      // A cosine that is not a number fails this test and gets a plain record. An obtuse corner
      // that finds no split is left without one, and the march then falls back on the edge length.
      if (c < 0.0) {
        if (mesh->options.splitObtuseAngles) splitObtuseAngle(mesh, face, v, a, b);
      } else {
        Angle angle;
        angle.cosine = c;
        angle.vertexA = a;
        angle.lengthA = vertexDistance(vs, v, a);
        angle.vertexB = b;
        angle.lengthB = vertexDistance(vs, v, b);
        vs[v].angles.push_back(angle);
      }
    }
  }
  for (Vertex& v : vs)
    for (Angle& angle : v.angles) computeAngleCoefficients(&angle);
}

// Leaves positions alone; propagateFront sets each of them before it starts to pop.
void heapReset(TrialHeap* heap) {
  heap->entries[0].key = HEAP_SENTINEL;
  heap->size = 0;
}

// The vertex must not be in the heap already, since a second entry would overwrite its position.
void heapPush(TrialHeap* heap, double key, int32_t vertex) {
  heap->size += 1;
  heap->entries[heap->size] = HeapEntry{key, vertex};
  heap->positions[vertex] = heap->size;
  heapSiftUp(heap, heap->size);
}

// The bound k > 1 keeps keys below the sentinel out of slot 0.
void heapSiftUp(TrialHeap* heap, int32_t k) {
  // The entry is held aside and written once at its final slot, while each parent moved down has
  // its position updated. Equal keys do not swap, which fixes the order of ties.
  HeapEntry held = heap->entries[k];
  while (k > 1 && heap->entries[k / 2].key > held.key) {
    heap->entries[k] = heap->entries[k / 2];
    heap->positions[heap->entries[k].vertex] = k;
    k = k / 2;
  }
  heap->entries[k] = held;
  heap->positions[held.vertex] = k;
}

void heapSiftDown(TrialHeap* heap, int32_t k) {
  HeapEntry held = heap->entries[k];
  int32_t child = 2 * k;
  while (child <= heap->size) {
    // On equal keys the left child is taken. Changing this, or the break on equality, would change
    // the order in which ties are popped.
    if (child < heap->size && heap->entries[child].key > heap->entries[child + 1].key) child = child + 1;
    if (heap->entries[child].key >= held.key) break;
    heap->entries[k] = heap->entries[child];
    heap->positions[heap->entries[k].vertex] = k;
    k = child;
    child = 2 * k;
  }
  heap->entries[k] = held;
  heap->positions[held.vertex] = k;
}

void heapPop(TrialHeap* heap) {
  // Must come before the last entry overwrites slot 1, or the popped vertex would be lost. The
  // heap must not be empty.
  heap->positions[heap->entries[1].vertex] = 0;
  if (heap->size > 1) {
    heap->entries[1] = heap->entries[heap->size];
    heap->positions[heap->entries[1].vertex] = 1;
    heap->size = heap->size - 1;
    heapSiftDown(heap, 1);
  } else {
    heap->size = 0;
  }
}

// Solves a quadratic for the arrival time at the corner, measured from the smaller of the two
// distances. With a unit right angle and both distances 0, s is 0, e is -1, q is 4 and delta is 8,
// so t is about 0.707, the corner's distance to the opposite side. FAR_DISTANCE means no usable
// result and loses when the caller takes the minimum.
double twoPointUpdate(const Mesh& mesh, const Angle& r) {
  const double ta = mesh.vertexArray[r.vertexA].distance;
  const double tb = mesh.vertexArray[r.vertexB].distance;
  const double d = tb - ta;
  if (d >= 0.0) {
    double s = r.slopeB * d;
    double e = d * d + r.offsetB;
    double q = r.quadB + r.quadB;
    double delta = s * s - (e + e) * q;
    // Written as a negation so that a delta that is not a number is rejected too.
    if (!(delta >= 0.0)) return FAR_DISTANCE;
    double t = (std::sqrt(delta) - s) / q;
    // Accepts t only if the front reaches the corner through the face; otherwise the update along
    // an edge has to do.
    if (-(d + d) >= t * r.slopeB && d + d >= (t - d) * r.slopeA) return t + ta;
    return FAR_DISTANCE;
  }
  // The mirror case: B is the nearer vertex, so the A coefficients apply and t is added to tb.
  double s = -(r.slopeA * d);
  double e = d * d + r.offsetA;
  double q = r.quadA + r.quadA;
  double delta = s * s - (e + e) * q;
  if (!(delta >= 0.0)) return FAR_DISTANCE;
  double t = (std::sqrt(delta) - s) / q;
  if (d + d >= t * r.slopeA && -(d + d) >= (t + d) * r.slopeB) return t + tb;
  return FAR_DISTANCE;
}

namespace {

// True when some face names both u and w (w is then a corner of one of u's faces).
bool sharesFace(const Mesh& mesh, int32_t u, int32_t w) {
  for (int32_t f : mesh.vertexArray[u].triangles) {
    const int32_t* v = mesh.triangleArray[f].vertices;
    bool hasU = false, hasW = false;
    for (int k = 0; k < 3; ++k) {
      hasU = hasU || v[k] == u;
      hasW = hasW || v[k] == w;
    }
    if (hasU && hasW) return true;
  }
  return false;
}

}  // namespace

void propagateFront(Mesh* mesh, const double* initialValues, std::vector<MarchEvent>* events) {
  TrialHeap* heap = &mesh->heap;
  std::vector<Vertex>& vs = mesh->vertexArray;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    double value = initialValues[j];
    // Infinity and FAR_DISTANCE itself both count as unreached. A value that is not a number fails
    // the comparison and is queued as a seed.
    if (value >= FAR_DISTANCE) {
      vs[j].distance = FAR_DISTANCE;
      heap->positions[j] = -1;
    } else {
      vs[j].distance = value;
      heapPush(heap, value, j);
      if (events) events->push_back({EventKind::PUSH, j, value});
    }
  }
  while (heap->size != 0) {
    const int32_t u = heap->entries[1].vertex;
    // Index loop over a copy-free view: neighbour lists never change here.
    const std::vector<int32_t>& nb = vs[u].neighbours;
    for (size_t i = 0; i < nb.size(); ++i) {
      const int32_t w = nb[i];
      const int32_t p = heap->positions[w];
      // A popped vertex is final and is not lowered again.
      if (p == 0) continue;
      double t = vs[w].distance;
      bool namesU = false;
      for (const Angle& r : vs[w].angles) {
        double candidate;
        if (r.vertexA == u) {
          candidate = vs[u].distance + r.lengthA;
        } else if (r.vertexB == u) {
          candidate = vs[u].distance + r.lengthB;
        } else {
          continue;
        }
        namesU = true;
        if (t > candidate) t = candidate;
        // Vertex u is still queued at this point, as it is popped after the loop, so this lets
        // through only records whose other vertex is already final.
        if (heap->positions[r.vertexA] != 0 && heap->positions[r.vertexB] != 0) continue;
        candidate = twoPointUpdate(*mesh, r);
        if (t > candidate) t = candidate;
      }
      // Covers corners without a record for u, such as an unsplit obtuse one. A neighbour known
      // only through a split shares no face with u, so no straight edge is assumed.
      if (!namesU && sharesFace(*mesh, u, w)) {
        double candidate = vs[u].distance + vertexDistance(vs, u, w);
        if (t > candidate) t = candidate;
      }
      // An unreached w is queued even if no candidate lowered t, in which case its key is
      // FAR_DISTANCE.
      if (p == -1) {
        heapPush(heap, t, w);
        vs[w].distance = t;
        if (events) events->push_back({EventKind::PUSH, w, t});
      } else if (heap->entries[p].key > t) {
        // The distance and the heap key must change together. A key only gets smaller, so sifting
        // up is enough.
        vs[w].distance = t;
        heap->entries[p].key = t;
        heapSiftUp(heap, p);
        if (events) events->push_back({EventKind::LOWER, w, t});
      }
    }
    // Recorded before heapPop, which replaces the root.
    if (events) events->push_back({EventKind::POP, heap->entries[1].vertex, heap->entries[1].key});
    heapPop(heap);
  }
}

// Copies the distances out, because the next march on this mesh overwrites them. Vertices the
// front never reached hold FAR_DISTANCE, not infinity.
std::vector<double> marchDistances(Mesh* mesh, const std::vector<double>& initialValues) {
  propagateFront(mesh, initialValues.data());
  std::vector<double> out(mesh->vertexCount);
  for (int32_t i = 0; i < mesh->vertexCount; ++i) out[i] = mesh->vertexArray[i].distance;
  return out;
}

}  // namespace reference
