#include "meshdist/mesh_registry.h"

#include <new>

#include "memory/owned_array.h"
#include "mesh/mesh_record.h"

namespace meshdist {

// The registry's memory, obtained when the first mesh arrives.
struct MeshRegistry::Lists {
  OwnedArray<Mesh*> live;  // live meshes, in no particular order
  int32_t liveCount = 0;
  // Records of released meshes, kept so that their addresses are never
  // handed out again. Room for one more per live mesh is always there, so
  // that a release never needs memory.
  OwnedArray<Mesh*> released;
  int32_t releasedCount = 0;
};

namespace {

// Room for at least `needed` pointers in `list`, growing by doubling.
bool ensureRoom(OwnedArray<Mesh*>* list, int64_t needed) {
  const int64_t capacity = static_cast<int64_t>(list->count());
  if (needed <= capacity) return true;
  int64_t grown = capacity == 0 ? 16 : 2 * capacity;
  while (grown < needed) grown *= 2;
  if (grown > INT32_MAX) return false;
  return list->resize(static_cast<size_t>(grown));
}

}  // namespace

const Mesh* MeshRegistry::add(Owned<Mesh> mesh) noexcept {
  if (!mesh) return nullptr;
  if (!lists_) {
    void* block = coreAllocate(1, sizeof(Lists));
    if (!block) return nullptr;
    lists_ = new (block) Lists();
  }
  Lists& lists = *lists_;
  // A grown list that is then not needed is harmless: it is only room.
  if (!ensureRoom(&lists.live, static_cast<int64_t>(lists.liveCount) + 1) ||
      !ensureRoom(&lists.released, static_cast<int64_t>(lists.releasedCount) + lists.liveCount + 1)) {
    return nullptr;
  }
  Mesh* added = mesh.handOver();
  lists.live[static_cast<size_t>(lists.liveCount)] = added;
  lists.liveCount += 1;
  return added;
}

const Mesh* MeshRegistry::find(uintptr_t address) const noexcept {
  if (address == 0 || !lists_) return nullptr;
  for (int32_t i = 0; i < lists_->liveCount; ++i) {
    if (reinterpret_cast<uintptr_t>(lists_->live[i]) == address) return lists_->live[i];
  }
  return nullptr;
}

bool MeshRegistry::release(const Mesh* mesh) noexcept {
  if (!lists_) return false;
  Lists& lists = *lists_;
  for (int32_t i = 0; i < lists.liveCount; ++i) {
    if (lists.live[i] == mesh) {
      Mesh* found = lists.live[i];
      // Order does not matter: the last entry fills the gap.
      lists.live[i] = lists.live[lists.liveCount - 1];
      lists.liveCount -= 1;
      found->releaseArrays();
      lists.released[lists.releasedCount] = found;
      lists.releasedCount += 1;
      return true;
    }
  }
  return false;
}

void MeshRegistry::releaseAll() noexcept {
  if (!lists_) return;
  for (int32_t i = 0; i < lists_->liveCount; ++i) meshdist::release(lists_->live[i]);
  for (int32_t i = 0; i < lists_->releasedCount; ++i) meshdist::release(lists_->released[i]);
  releaseRecord(lists_);
  lists_ = nullptr;
}

}  // namespace meshdist
