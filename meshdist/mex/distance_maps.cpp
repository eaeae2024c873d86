/*
 * Marches the result columns one after another, all on the single working state kept inside the
 * mesh. Source mode builds a start column for each source, while field mode passes the caller's
 * column straight on. Both meet in marchOneColumn, which copies the finished distances out before
 * the next march uses that state again.
 */
#include "distance_maps.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "front_propagation.h"

namespace {

void marchOneColumn(Mesh* mesh, const double* initialValues, double* resultColumn) {
  heapReset(&mesh->work.heap);
  propagateFront(mesh, &mesh->work, initialValues);
  std::memcpy(resultColumn, mesh->work.distance, sizeof(double) * static_cast<size_t>(mesh->vertexCount));
}

}  // namespace

bool marchSourceColumns(Mesh* mesh, const double* sourceNumbers, size_t columnCount, double* result) {
  if (columnCount == 0) return true;
  const size_t vertexCount = static_cast<size_t>(mesh->vertexCount);
  // One scratch column serves every source of the call.
  std::unique_ptr<double, decltype(&std::free)> scratchMemory(
      static_cast<double*>(std::calloc(vertexCount == 0 ? 1 : vertexCount, sizeof(double))), &std::free);
  double* scratch = scratchMemory.get();
  // Null can only mean failure: calloc may answer a size of zero with null, so a mesh of no
  // vertices asks for one element.
  if (scratch == nullptr) return false;
  const double infinity = std::numeric_limits<double>::infinity();
  for (size_t c = 0; c < columnCount; ++c) {
    int32_t source = static_cast<int32_t>(sourceNumbers[c] - 1.0);
    // Refilled for each source, or the 0 of the source before would remain as a second starting
    // point.
    for (size_t i = 0; i < vertexCount; ++i) scratch[i] = infinity;
    scratch[source] = 0.0;
    marchOneColumn(mesh, scratch, result + c * vertexCount);
  }
  return true;
}

void marchFieldColumns(Mesh* mesh, const double* initialValues, size_t columnCount, double* result) {
  const size_t vertexCount = static_cast<size_t>(mesh->vertexCount);
  for (size_t c = 0; c < columnCount; ++c) {
    marchOneColumn(mesh, initialValues + c * vertexCount, result + c * vertexCount);
  }
}
