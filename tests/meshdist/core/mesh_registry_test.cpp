// The registry decides whether a number from the host is a live mesh: it must
// never confuse a forged or released address with a live one, no later mesh
// may get a released mesh's address, and releasing all must free every mesh
// (the sanitized build reports any leak).
#include "meshdist/mesh_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "memory/allocation_testing.h"
#include "meshdist/mesh.h"
#include "test_meshes.h"

namespace {

using namespace meshdist;

Owned<Mesh> buildSmallMesh() {
  static const TestMesh sphere = makeIcosphere(1);
  MeshStatus status = MeshStatus::OK;
  Owned<Mesh> mesh = buildMesh(meshInput(sphere), &status);
  EXPECT_TRUE(mesh);
  return mesh;
}

uintptr_t addressOf(const Mesh* mesh) { return reinterpret_cast<uintptr_t>(mesh); }

TEST(MeshRegistry, FindsOnlyRegisteredAddresses) {
  const size_t before = coreBytesHeld();
  {
    MeshRegistry registry;
    const Mesh* first = registry.add(buildSmallMesh());
    const Mesh* second = registry.add(buildSmallMesh());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    EXPECT_EQ(registry.find(addressOf(first)), first);
    EXPECT_EQ(registry.find(addressOf(second)), second);

    EXPECT_EQ(registry.find(0), nullptr);
    EXPECT_EQ(registry.find(12345), nullptr);
    EXPECT_EQ(registry.find(addressOf(first) + 8), nullptr);
    EXPECT_EQ(registry.find(addressOf(first) - 1), nullptr);

    registry.releaseAll();
    EXPECT_EQ(registry.find(addressOf(first)), nullptr);
    // Every mesh, every record and the registry's own lists are given back.
    EXPECT_EQ(coreBytesHeld(), before);
  }
  EXPECT_EQ(coreBytesHeld(), before);
}

TEST(MeshRegistry, RemovedMeshIsNoLongerFoundAndOthersStay) {
  MeshRegistry registry;
  std::vector<const Mesh*> meshes;
  for (int i = 0; i < 3; ++i) {
    meshes.push_back(registry.add(buildSmallMesh()));
    ASSERT_NE(meshes.back(), nullptr);
  }
  const uintptr_t released = addressOf(meshes[0]);
  ASSERT_TRUE(registry.release(meshes[0]));

  EXPECT_EQ(registry.find(released), nullptr);
  EXPECT_FALSE(registry.release(meshes[0]));  // a second release is refused
  EXPECT_EQ(registry.find(addressOf(meshes[1])), meshes[1]);
  EXPECT_EQ(registry.find(addressOf(meshes[2])), meshes[2]);
}

TEST(MeshRegistry, GrowsPastItsFirstRoomAndReleasesEverything) {
  const size_t before = coreBytesHeld();
  MeshRegistry registry;
  std::vector<const Mesh*> meshes;
  for (int i = 0; i < 40; ++i) {
    meshes.push_back(registry.add(buildSmallMesh()));
    ASSERT_NE(meshes.back(), nullptr);
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(registry.release(meshes[i]));
    meshes[i] = nullptr;
  }
  for (const Mesh* mesh : meshes) {
    if (mesh) {
      EXPECT_EQ(registry.find(addressOf(mesh)), mesh);
    }
  }
  registry.releaseAll();
  EXPECT_EQ(coreBytesHeld(), before);
  for (const Mesh* mesh : meshes) EXPECT_EQ(registry.find(addressOf(mesh)), nullptr);
  // An emptied registry can be used again.
  const Mesh* again = registry.add(buildSmallMesh());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(registry.find(addressOf(again)), again);
}

// Many builds and releases, several live at a time: no mesh ever gets the
// address of one released before, so no released address is found again.
TEST(MeshRegistry, ReleasedAddressesAreNeverHandedOutAgain) {
  MeshRegistry registry;
  std::set<uintptr_t> released;
  std::vector<const Mesh*> live;
  for (int round = 0; round < 300; ++round) {
    Owned<Mesh> built = buildSmallMesh();
    ASSERT_TRUE(built);
    EXPECT_EQ(released.count(addressOf(built.get())), 0u) << "round " << round;
    const Mesh* mesh = registry.add(std::move(built));
    ASSERT_NE(mesh, nullptr);
    live.push_back(mesh);
    // Keep up to three live meshes; release the oldest one in turn.
    if (live.size() > 3 || round % 2 == 1) {
      const Mesh* oldest = live.front();
      live.erase(live.begin());
      ASSERT_TRUE(registry.release(oldest));
      released.insert(addressOf(oldest));
    }
  }
  for (uintptr_t address : released) EXPECT_EQ(registry.find(address), nullptr);
  for (const Mesh* mesh : live) EXPECT_EQ(registry.find(addressOf(mesh)), mesh);
}

// When the lists cannot grow the mesh is not added (and is released) and what
// was there stays; a release needs no memory even then.
TEST(MeshRegistry, OutOfMemoryLeavesTheRegistryAsItWas) {
  MeshRegistry registry;
  std::vector<const Mesh*> meshes;
  for (int i = 0; i < 16; ++i) {
    meshes.push_back(registry.add(buildSmallMesh()));
    ASSERT_NE(meshes.back(), nullptr);
  }
  for (int64_t successes : {0, 1}) {
    Owned<Mesh> refused = buildSmallMesh();
    const uintptr_t address = addressOf(refused.get());
    const size_t before = coreBytesHeld();
    const size_t refusedBytes = meshMemoryBytes(*refused);
    coreFailAllocationsAfter(successes);
    const Mesh* added = registry.add(std::move(refused));
    coreFailAllocationsAfter(-1);
    EXPECT_EQ(added, nullptr) << successes;
    // The refused mesh is given back; the lists may keep room they grew by.
    EXPECT_LE(coreBytesHeld() + refusedBytes, before + 16 * sizeof(Mesh*)) << successes;
    EXPECT_GE(coreBytesHeld() + refusedBytes, before) << successes;
    EXPECT_EQ(registry.find(address), nullptr);
    for (const Mesh* mesh : meshes) EXPECT_EQ(registry.find(addressOf(mesh)), mesh);
  }
  coreFailAllocationsAfter(0);
  for (const Mesh* mesh : meshes) EXPECT_TRUE(registry.release(mesh));
  coreFailAllocationsAfter(-1);
  for (const Mesh* mesh : meshes) EXPECT_EQ(registry.find(addressOf(mesh)), nullptr);
  const Mesh* added = registry.add(buildSmallMesh());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(registry.find(addressOf(added)), added);
}

// An empty owner is refused and nothing is obtained for it.
TEST(MeshRegistry, EmptyOwnerIsNotAdded) {
  const size_t before = coreBytesHeld();
  MeshRegistry registry;
  EXPECT_EQ(registry.add(Owned<Mesh>()), nullptr);
  EXPECT_EQ(coreBytesHeld(), before);
}

}  // namespace
