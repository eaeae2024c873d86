// The meshes a module instance has built and not yet released. A handle that
// arrives from the host is only a number; it becomes a Mesh* again only if
// the registry holds a mesh at exactly that address, so a forged, stale or
// released handle is never dereferenced.
#pragma once

#include <cstdint>

struct Mesh;

struct MeshRegistry {
  Mesh** meshes;  // live meshes, in no particular order
  int32_t count;
  int32_t capacity;
};

// An empty registry; it holds no memory until the first mesh arrives.
constexpr MeshRegistry EMPTY_MESH_REGISTRY = {nullptr, 0, 0};

// Adds a live mesh. False (and nothing changed) when memory runs out.
bool registryAdd(MeshRegistry* registry, Mesh* mesh);

// The live mesh whose address is `address`, or nullptr. Compares numbers
// only; never reads through `address`.
Mesh* registryFind(const MeshRegistry* registry, uintptr_t address);

// Forgets a mesh without releasing it. False if it was not registered.
bool registryRemove(MeshRegistry* registry, const Mesh* mesh);

// Releases every registered mesh with meshDestroy and the registry's own
// memory; the registry is empty afterwards.
void registryReleaseAll(MeshRegistry* registry);
