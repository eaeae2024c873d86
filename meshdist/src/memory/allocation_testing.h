// Hooks into the core's allocator for the tests. Defined only in the
// instrumented copies of the core (MESHDIST_INSTRUMENTED), which the tests
// and benchmarks link; a release build that used them would not link.
#pragma once

#include <cstddef>
#include <cstdint>

namespace meshdist {

// After `successes` more successful allocations the next `failures` ones
// fail (by default every further one), then allocations succeed again; a
// negative `successes` turns failures off.
void coreFailAllocationsAfter(int64_t successes, int64_t failures = INT64_MAX) noexcept;

// The bytes of every block obtained and not yet released (their requested
// sizes): what records report holding is tested against it.
size_t coreBytesHeld() noexcept;

// The most bytes held at any moment since the last reset (which starts it
// at what is held now): the peak of a build, for the benchmarks.
size_t coreBytesPeak() noexcept;
void coreResetBytesPeak() noexcept;

}  // namespace meshdist
