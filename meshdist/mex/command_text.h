// The command word of a call: "init", "march" or "deinit".
#pragma once

#include "mex.h"

#include "gateway/deferred_error.h"

enum class Command { INIT, MARCH, DEINIT, INVALID };

// The command named by `argument`: its whole word (its first max(rows,
// columns) characters, at most 1023, column-major) compared with "init",
// "march" and "deinit" without regard to ASCII case. A text that is none of
// them, a NUL after the letters included, is INVALID; an argument that is
// not a character array is an error.
Command commandRead(const mxArray* argument, gateway::DeferredError& error);
