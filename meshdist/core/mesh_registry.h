// The meshes a module instance has built. A handle that arrives from the host
// is only a number; it becomes a Mesh* again only if the registry holds a
// live mesh at exactly that address, so a forged, stale or released handle is
// never dereferenced. A released mesh keeps its (small) record until the
// registry is emptied at unload, and only its arrays are freed: no later mesh
// can get the address of a released one, so a released handle stays refused
// for as long as the module is loaded.
#pragma once

#include <cstdint>

struct Mesh;

struct MeshRegistry {
  Mesh** meshes;  // live meshes, in no particular order
  int32_t count;
  int32_t capacity;
  // Records of released meshes, kept so that their addresses are never
  // handed out again. Room for one more per live mesh is always there, so
  // that a release never needs memory.
  Mesh** released;
  int32_t releasedCount;
  int32_t releasedCapacity;
};

// An empty registry; it holds no memory until the first mesh arrives.
constexpr MeshRegistry EMPTY_MESH_REGISTRY = {nullptr, 0, 0, nullptr, 0, 0};

// Adds a live mesh. False (and the mesh not added) when memory runs out.
bool registryAdd(MeshRegistry* registry, Mesh* mesh);

// The live mesh whose address is `address`, or nullptr. Compares numbers
// only; never reads through `address`.
Mesh* registryFind(const MeshRegistry* registry, uintptr_t address);

// Releases a live mesh's arrays and keeps its emptied record reserved. False
// (nothing done) if it is not a live mesh of this registry.
bool registryRelease(MeshRegistry* registry, Mesh* mesh);

// Releases every live mesh and every reserved record and the registry's own
// memory; the registry is empty afterwards.
void registryReleaseAll(MeshRegistry* registry);
