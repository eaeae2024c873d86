#include "mesh_registry.h"

#include <cstdlib>

#include "mesh.h"

bool registryAdd(MeshRegistry* registry, Mesh* mesh) {
  if (registry->count == registry->capacity) {
    if (registry->capacity > INT32_MAX / 2) return false;
    int32_t capacity = registry->capacity == 0 ? 16 : 2 * registry->capacity;
    void* grown = std::realloc(registry->meshes, sizeof(Mesh*) * static_cast<size_t>(capacity));
    if (grown == nullptr) return false;
    registry->meshes = static_cast<Mesh**>(grown);
    registry->capacity = capacity;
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

bool registryRemove(MeshRegistry* registry, const Mesh* mesh) {
  for (int32_t i = 0; i < registry->count; ++i) {
    if (registry->meshes[i] == mesh) {
      // Order does not matter: the last entry fills the gap.
      registry->meshes[i] = registry->meshes[registry->count - 1];
      registry->count -= 1;
      return true;
    }
  }
  return false;
}

void registryReleaseAll(MeshRegistry* registry) {
  for (int32_t i = 0; i < registry->count; ++i) meshDestroy(registry->meshes[i]);
  std::free(registry->meshes);
  *registry = EMPTY_MESH_REGISTRY;
}
