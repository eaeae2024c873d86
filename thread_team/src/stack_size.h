// The stack size the OpenMP runtime (libgomp) gives the threads it starts,
// read from the environment the way the runtime reads it, so that the
// threads started to try a team get the very stacks the team's would get.
#pragma once

#include <cstddef>

namespace thread_team {

// A number with an optional unit B, K, M or G (any case; K when none), with
// blanks allowed around both, as libgomp reads OMP_STACKSIZE and
// GOMP_STACKSIZE. False (nothing written) for a text the runtime rejects.
bool parseStackSize(const char* text, size_t* bytes) noexcept;

// The stack size the runtime asks for: OMP_STACKSIZE, or GOMP_STACKSIZE when
// that is unset or rejected. False when neither gives one: the runtime then
// starts its threads with the default attributes.
bool stackSizeFromEnvironment(size_t* bytes) noexcept;

}  // namespace thread_team
