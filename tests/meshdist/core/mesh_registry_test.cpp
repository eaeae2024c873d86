// The registry decides whether a number from the host is a live mesh: it must
// never confuse a forged or released address with a live one, no later mesh
// may get a released mesh's address, and releasing all must free every mesh
// (the sanitized build reports any leak).
#include "mesh_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core_memory.h"
#include "mesh.h"
#include "test_meshes.h"

namespace {

Mesh* buildSmallMesh() {
  static const TestMesh sphere = makeIcosphere(1);
  MeshStatus status = MeshStatus::OK;
  Mesh* mesh = meshCreate(sphere.x.data(), sphere.y.data(), sphere.z.data(), sphere.faces.data(),
                          sphere.vertexCount, sphere.faceCount, &status);
  EXPECT_NE(mesh, nullptr);
  return mesh;
}

uintptr_t addressOf(const Mesh* mesh) { return reinterpret_cast<uintptr_t>(mesh); }

TEST(MeshRegistry, FindsOnlyRegisteredAddresses) {
  MeshRegistry registry = EMPTY_MESH_REGISTRY;
  Mesh* first = buildSmallMesh();
  Mesh* second = buildSmallMesh();
  ASSERT_TRUE(registryAdd(&registry, first));
  ASSERT_TRUE(registryAdd(&registry, second));

  EXPECT_EQ(registryFind(&registry, addressOf(first)), first);
  EXPECT_EQ(registryFind(&registry, addressOf(second)), second);
  // Forged numbers: zero, near a live address, inside a live record.
  EXPECT_EQ(registryFind(&registry, 0), nullptr);
  EXPECT_EQ(registryFind(&registry, 12345), nullptr);
  EXPECT_EQ(registryFind(&registry, addressOf(first) + 8), nullptr);
  EXPECT_EQ(registryFind(&registry, addressOf(first) - 1), nullptr);

  registryReleaseAll(&registry);
  EXPECT_EQ(registry.count, 0);
  EXPECT_EQ(registry.meshes, nullptr);
}

TEST(MeshRegistry, RemovedMeshIsNoLongerFoundAndOthersStay) {
  MeshRegistry registry = EMPTY_MESH_REGISTRY;
  std::vector<Mesh*> meshes;
  for (int i = 0; i < 3; ++i) {
    meshes.push_back(buildSmallMesh());
    ASSERT_TRUE(registryAdd(&registry, meshes.back()));
  }
  const uintptr_t released = addressOf(meshes[0]);
  ASSERT_TRUE(registryRelease(&registry, meshes[0]));

  EXPECT_EQ(registryFind(&registry, released), nullptr);
  EXPECT_FALSE(registryRelease(&registry, meshes[0]));  // a second release is refused
  EXPECT_EQ(registryFind(&registry, addressOf(meshes[1])), meshes[1]);
  EXPECT_EQ(registryFind(&registry, addressOf(meshes[2])), meshes[2]);
  EXPECT_EQ(registry.count, 2);
  registryReleaseAll(&registry);
}

TEST(MeshRegistry, GrowsPastItsFirstRoomAndReleasesEverything) {
  MeshRegistry registry = EMPTY_MESH_REGISTRY;
  std::vector<Mesh*> meshes;
  for (int i = 0; i < 40; ++i) {
    meshes.push_back(buildSmallMesh());
    ASSERT_TRUE(registryAdd(&registry, meshes.back()));
  }
  // Remove from the middle, the front and the back; the rest stay findable.
  for (int i : {20, 0, 39}) {
    ASSERT_TRUE(registryRelease(&registry, meshes[i]));
    meshes[i] = nullptr;
  }
  for (Mesh* mesh : meshes) {
    if (mesh) {
      EXPECT_EQ(registryFind(&registry, addressOf(mesh)), mesh);
    }
  }
  EXPECT_EQ(registry.count, 37);
  registryReleaseAll(&registry);
  EXPECT_EQ(registry.count, 0);
  // An emptied registry can be used again.
  Mesh* again = buildSmallMesh();
  ASSERT_TRUE(registryAdd(&registry, again));
  EXPECT_EQ(registryFind(&registry, addressOf(again)), again);
  registryReleaseAll(&registry);
}

// Many builds and releases, several live at a time: no mesh ever gets the
// address of one released before, so no released address is found again.
TEST(MeshRegistry, ReleasedAddressesAreNeverHandedOutAgain) {
  MeshRegistry registry = EMPTY_MESH_REGISTRY;
  std::set<uintptr_t> released;
  std::vector<Mesh*> live;
  for (int round = 0; round < 300; ++round) {
    Mesh* mesh = buildSmallMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(released.count(addressOf(mesh)), 0u) << "round " << round;
    ASSERT_TRUE(registryAdd(&registry, mesh));
    live.push_back(mesh);
    // Keep up to three live meshes; release the oldest one in turn.
    if (live.size() > 3 || round % 2 == 1) {
      Mesh* oldest = live.front();
      live.erase(live.begin());
      ASSERT_TRUE(registryRelease(&registry, oldest));
      released.insert(addressOf(oldest));
    }
  }
  for (uintptr_t address : released) EXPECT_EQ(registryFind(&registry, address), nullptr);
  for (Mesh* mesh : live) EXPECT_EQ(registryFind(&registry, addressOf(mesh)), mesh);
  EXPECT_EQ(registry.releasedCount, static_cast<int32_t>(released.size()));
  registryReleaseAll(&registry);
}

// When the lists cannot grow the mesh is not added and what was there stays;
// a release needs no memory even then.
TEST(MeshRegistry, OutOfMemoryLeavesTheRegistryAsItWas) {
  MeshRegistry registry = EMPTY_MESH_REGISTRY;
  std::vector<Mesh*> meshes;
  for (int i = 0; i < 16; ++i) {
    meshes.push_back(buildSmallMesh());
    ASSERT_TRUE(registryAdd(&registry, meshes.back()));
  }
  Mesh* refused = buildSmallMesh();
  for (int64_t successes : {0, 1}) {
    coreFailAllocationsAfter(successes);
    const bool added = registryAdd(&registry, refused);
    coreFailAllocationsAfter(-1);
    EXPECT_FALSE(added) << successes;
    EXPECT_EQ(registry.count, 16);
    EXPECT_EQ(registryFind(&registry, addressOf(refused)), nullptr);
  }
  coreFailAllocationsAfter(0);
  for (Mesh* mesh : meshes) EXPECT_TRUE(registryRelease(&registry, mesh));
  coreFailAllocationsAfter(-1);
  EXPECT_EQ(registry.count, 0);
  EXPECT_EQ(registry.releasedCount, 16);
  ASSERT_TRUE(registryAdd(&registry, refused));
  EXPECT_EQ(registryFind(&registry, addressOf(refused)), refused);
  registryReleaseAll(&registry);
}

}  // namespace
