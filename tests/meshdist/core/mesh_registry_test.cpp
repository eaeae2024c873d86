// The registry decides whether a number from the host is a live mesh: it must
// never confuse a forged or released address with a live one, and releasing
// all must free every mesh (the sanitized build reports any leak).
#include "mesh_registry.h"

#include <gtest/gtest.h>

#include <vector>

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
  ASSERT_TRUE(registryRemove(&registry, meshes[0]));
  meshDestroy(meshes[0]);

  EXPECT_EQ(registryFind(&registry, released), nullptr);
  EXPECT_FALSE(registryRemove(&registry, meshes[0]));  // a second release is refused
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
    ASSERT_TRUE(registryRemove(&registry, meshes[i]));
    meshDestroy(meshes[i]);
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

}  // namespace
