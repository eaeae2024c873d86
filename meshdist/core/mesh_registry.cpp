/*
 * Tracks meshes in two lists, live and released, and moves a mesh from the first to the second
 * when it is released. Adding reserves the space that a later release will use, so releasing
 * cannot fail for lack of memory. Lookup searches live meshes only.
 */
#include "mesh_registry.h"

#include "core_memory.h"
#include "mesh.h"

namespace {

// Room for at least `needed` pointers in `*list`, growing by doubling.
bool ensureRoom(Mesh*** list, int32_t* capacity, int64_t needed) {
  if (needed <= *capacity) return true;
  // Doubling is done in 64 bits so it cannot overflow before the limit test; a full list of 16
  // grows to 32.
  int64_t grown = *capacity == 0 ? 16 : 2 * static_cast<int64_t>(*capacity);
  while (grown < needed) grown *= 2;
  if (grown > INT32_MAX) return false;
  void* block = coreReallocate(*list, static_cast<size_t>(grown), sizeof(Mesh*));
  if (block == nullptr) return false;
  *list = static_cast<Mesh**>(block);
  *capacity = static_cast<int32_t>(grown);
  return true;
}

}  // namespace

// Both lists get their room before the mesh is entered. With 3 live and 2 released meshes,
// `released` needs room for 6: the 2 already there and all 4 then live.
bool registryAdd(MeshRegistry* registry, Mesh* mesh) {
  // A grown list that is then not needed is harmless: it is only room.
  if (!ensureRoom(&registry->meshes, &registry->capacity, static_cast<int64_t>(registry->count) + 1) ||
      !ensureRoom(&registry->released, &registry->releasedCapacity,
                  static_cast<int64_t>(registry->releasedCount) + registry->count + 1)) {
    return false;
  }
  registry->meshes[registry->count] = mesh;
  registry->count += 1;
  return true;
}

Mesh* registryFind(const MeshRegistry* registry, uintptr_t address) {
  if (address == 0) return nullptr;
  for (int32_t i = 0; i < registry->count; ++i) {
    if (reinterpret_cast<uintptr_t>(registry->meshes[i]) == address) return registry->meshes[i];
  }
  return nullptr;
}

bool registryRelease(MeshRegistry* registry, Mesh* mesh) {
  for (int32_t i = 0; i < registry->count; ++i) {
    if (registry->meshes[i] == mesh) {
      // Order does not matter: the last entry fills the gap.
      registry->meshes[i] = registry->meshes[registry->count - 1];
      registry->count -= 1;
      meshReleaseContents(mesh);
      // No bound check is needed, since registryAdd reserved this slot.
      registry->released[registry->releasedCount] = mesh;
      registry->releasedCount += 1;
      return true;
    }
  }
  return false;
}

void registryReleaseAll(MeshRegistry* registry) {
  for (int32_t i = 0; i < registry->count; ++i) meshDestroy(registry->meshes[i]);
  // These records were emptied on release, so only the records themselves remain to be freed.
  for (int32_t i = 0; i < registry->releasedCount; ++i) meshDestroy(registry->released[i]);
  coreRelease(registry->meshes);
  coreRelease(registry->released);
  *registry = EMPTY_MESH_REGISTRY;
}
