// Words given as text arguments: command names, option names. A word is the
// argument's first max(rows, columns) characters, column-major, so a
// one-column text reads like a one-row text.
#pragma once

#include <cstddef>

#include "mex.h"

namespace gateway {

constexpr size_t WORD_BUFFER_SIZE = 1024;

struct ArgumentWord {
  // Zero-terminated; ends early where the argument holds a NUL. A character
  // outside ASCII in a text longer than the buffer becomes one that matches
  // no word.
  char text[WORD_BUFFER_SIZE];
  // Characters read (at most WORD_BUFFER_SIZE - 1), NULs included.
  size_t length;
};

// The word of a character array; of any other argument, the empty word.
ArgumentWord readWord(const mxArray* argument) noexcept;

// True when the whole word is `expected`, ASCII case ignored: a word with a
// NUL after the expected letters is another word.
bool wordIs(const ArgumentWord& word, const char* expected) noexcept;

}  // namespace gateway
