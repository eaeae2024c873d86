// Reading and recognising the words of a call: the command, option names.
#pragma once

#include "mex.h"

#include "gateway_error.h"

enum class Command { INIT, MARCH, DEINIT, INVALID };

constexpr int COMMAND_BUFFER_SIZE = 1024;

// The command named by `argument`: its first max(rows, columns) characters
// (at most 1023, column-major) compared with "init", "march" and "deinit"
// without regard to ASCII case. A text that is none of them is INVALID; an
// argument that is not a character array is an error.
Command commandRead(const mxArray* argument, GatewayError* error);

// The first max(rows, columns) characters (at most COMMAND_BUFFER_SIZE - 1,
// column-major) of a character array, zero-terminated in `buffer`
// (COMMAND_BUFFER_SIZE bytes). A character outside ASCII matches no word.
void wordRead(const mxArray* argument, char* buffer);

bool equalIgnoringAsciiCase(const char* text, const char* word);
