/*
 * Carries a mesh address through the host as a one-element integer array and back. handleCreate
 * makes the array, handleStore fills it once a mesh exists, and handleFindMesh reads the number
 * through handleReadAddress and looks it up in the registry. The number is never cast back to a
 * pointer here: the mesh pointer returned is the registry's answer.
 */
#include "mesh_handle.h"

#include <cstring>

namespace {

// The handle holds an unsigned integer of exactly address width.
static_assert(sizeof(uintptr_t) == sizeof(void*), "addresses must fit the handle element");

}  // namespace

mxArray* handleCreate() {
  mwSize dims[2] = {1, 1};
  mxArray* handle = mxCreateNumericArray(2, dims, HANDLE_CLASS, mxREAL);
  if (handle != nullptr) std::memset(mxGetData(handle), 0, sizeof(uintptr_t));
  return handle;
}

void handleStore(mxArray* handle, const meshdist::Mesh* mesh) {
  uintptr_t address = reinterpret_cast<uintptr_t>(mesh);
  std::memcpy(mxGetData(handle), &address, sizeof address);
}

bool handleReadAddress(const mxArray* argument, const char* command, uintptr_t* address,
                       GatewayError* error) {
  // The copy below takes exactly sizeof(uintptr_t) bytes, so class and element count must be
  // settled first; an empty array or a narrower class would be read past its end.
  if (mxGetClassID(argument) != HANDLE_CLASS || mxIsComplex(argument) ||
      mxGetNumberOfElements(argument) != 1) {
    errorRecord(error, "meshdist:badHandle",
               "%s: the second argument must be a mesh handle from 'init' (a 1-by-1 %s), "
               "not a %llu-element %s array",
               command, HANDLE_CLASS == mxUINT64_CLASS ? "uint64" : "uint32",
               static_cast<unsigned long long>(mxGetNumberOfElements(argument)),
               mxGetClassName(argument));
    return false;
  }
  std::memcpy(address, mxGetData(argument), sizeof *address);
  return true;
}

const meshdist::Mesh* handleFindMesh(const mxArray* argument, const char* command,
                                     const meshdist::MeshRegistry& registry, GatewayError* error) {
  uintptr_t address = 0;
  if (!handleReadAddress(argument, command, &address, error)) return nullptr;
  // Zero is what handleCreate writes before a mesh is stored, so it gets its own message and the
  // registry is not asked.
  if (address == 0) {
    errorRecord(error, "meshdist:badHandle", "%s: the mesh handle is 0, which stands for no mesh",
               command);
    return nullptr;
  }
  const meshdist::Mesh* mesh = registry.find(address);
  if (mesh == nullptr) {
    errorRecord(error, "meshdist:badHandle",
               "%s: the mesh handle %llu names no live mesh (it was released with 'deinit', "
               "the module was cleared since, or it never came from 'init')",
               command, static_cast<unsigned long long>(address));
  }
  return mesh;
}
