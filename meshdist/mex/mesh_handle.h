// Mesh handles: 1-by-1 unsigned integer arrays of address width holding a
// mesh's address whole. A handle read from the host is only a number until
// the registry confirms that a live mesh has that address.
#pragma once

#include <cstdint>

#include "mex.h"

#include "gateway_error.h"
#include "meshdist/mesh_registry.h"

// The host's unsigned integer class as wide as an address.
constexpr mxClassID HANDLE_CLASS = sizeof(void*) == 8 ? mxUINT64_CLASS : mxUINT32_CLASS;

// A new handle holding 0 (no mesh yet).
mxArray* handleCreate();

// Writes the mesh's address into a handle made by handleCreate.
void handleStore(mxArray* handle, const meshdist::Mesh* mesh);

// The number a handle argument holds. False (error recorded) when the
// argument is not a 1-by-1 handle-class array. `command` names the call.
bool handleReadAddress(const mxArray* argument, const char* command, uintptr_t* address,
                       GatewayError* error);

// The live mesh a handle argument stands for. Null (error recorded) for a
// malformed handle, 0, or a number that is not the address of a live mesh.
const meshdist::Mesh* handleFindMesh(const mxArray* argument, const char* command,
                                     const meshdist::MeshRegistry& registry, GatewayError* error);
