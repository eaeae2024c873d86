#include "gateway/argument_words.h"

#include <cstring>

namespace gateway {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies the first `length` characters of a text longer than the buffer.
// mxGetString cannot be used for that: some hosts write nothing at all when
// the buffer is too small.
void readLongTextPrefix(const mxArray* argument, char* buffer, size_t length) {
  const mxChar* chars = mxGetChars(argument);
  if (chars == nullptr) return;
  for (size_t i = 0; i < length; ++i) {
    unsigned long c = static_cast<unsigned long>(chars[i]);
    buffer[i] = c < 128 ? static_cast<char>(c) : '\x7f';
  }
  buffer[length] = '\0';
}

}  // namespace

ArgumentWord readWord(const mxArray* argument) noexcept {
  ArgumentWord word;
  std::memset(word.text, 0, sizeof word.text);
  word.length = 0;
  if (!mxIsChar(argument)) return word;

  size_t rows = mxGetM(argument), columns = mxGetN(argument);
  size_t length = rows > columns ? rows : columns;
  if (length > WORD_BUFFER_SIZE - 1) length = WORD_BUFFER_SIZE - 1;
  word.length = length;

  if (mxGetNumberOfElements(argument) < WORD_BUFFER_SIZE) {
    if (mxGetString(argument, word.text, WORD_BUFFER_SIZE) != 0) word.text[0] = '\0';
    word.text[length] = '\0';
  } else {
    readLongTextPrefix(argument, word.text, length);
  }
  return word;
}

bool wordIs(const ArgumentWord& word, const char* expected) noexcept {
  // A NUL inside the word ends the text before its length.
  if (std::strlen(word.text) != word.length || word.length != std::strlen(expected)) return false;
  for (size_t i = 0; i < word.length; ++i) {
    if (asciiLower(word.text[i]) != asciiLower(expected[i])) return false;
  }
  return true;
}

}  // namespace gateway
