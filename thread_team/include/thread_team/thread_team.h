// Whether the OpenMP runtime can start a team, asked before the team is
// asked for: libgomp ends the process when it cannot create a thread (a
// stack size it cannot use, an address-space limit with no room for a
// stack), so a parallel call finds out first with threads of its own.
#pragma once

namespace thread_team {

// True when a team of threadCount threads (the caller and threadCount - 1
// more) can start with the stack size the runtime would give them. Starts
// the extra threads and joins them; a count already shown to start is
// answered from memory. Never throws.
bool teamCanStart(int threadCount) noexcept;

}  // namespace thread_team
