// The meshes a module instance has built, for faces that hand meshes out as
// bare numbers (the host's handles). A number becomes a mesh again only if
// the registry holds a live mesh at exactly that address, so a forged, stale
// or released handle is never dereferenced. A released mesh keeps its small
// record until the registry is emptied, so no later mesh can get the address
// of a released one. Never throws.
#pragma once

#include <cstdint>

#include "meshdist/mesh.h"

namespace meshdist {

class MeshRegistry {
 public:
  MeshRegistry() noexcept = default;
  MeshRegistry(const MeshRegistry&) = delete;
  MeshRegistry& operator=(const MeshRegistry&) = delete;
  ~MeshRegistry() { releaseAll(); }

  // Takes a live mesh over; null (and the mesh released) when memory runs
  // out, else the mesh, now owned here.
  const Mesh* add(Owned<Mesh> mesh) noexcept;

  // The live mesh at `address`, or null. Compares numbers only.
  const Mesh* find(uintptr_t address) const noexcept;

  // Releases a live mesh's arrays and keeps its record reserved. False
  // (nothing done) when it is not a live mesh of this registry.
  bool release(const Mesh* mesh) noexcept;

  // Releases every mesh and every reserved record.
  void releaseAll() noexcept;

 private:
  struct Lists;
  Lists* lists_ = nullptr;
};

}  // namespace meshdist
