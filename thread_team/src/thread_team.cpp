// Placeholder until the probe lands: every team is taken to start.
#include "thread_team/thread_team.h"

namespace thread_team {

bool teamCanStart(int) noexcept { return true; }

}  // namespace thread_team
