#include "command_text.h"

#include <cstring>

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies the first `length` characters of a text longer than the buffer.
// mxGetString cannot be used for that: some hosts write nothing at all when
// the buffer is too small. A character outside ASCII can match no command
// word, so it becomes a byte that matches none either.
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

bool equalIgnoringAsciiCase(const char* text, const char* word) {
  for (; *text != '\0' && *word != '\0'; ++text, ++word) {
    if (asciiLower(*text) != asciiLower(*word)) return false;
  }
  return *text == *word;
}

void wordRead(const mxArray* argument, char* buffer) {
  std::memset(buffer, 0, COMMAND_BUFFER_SIZE);

  // The command's length comes from the larger dimension, so a one-column
  // text reads the same as a one-row text.
  size_t rows = mxGetM(argument), columns = mxGetN(argument);
  size_t length = rows > columns ? rows : columns;
  if (length > COMMAND_BUFFER_SIZE - 1) length = COMMAND_BUFFER_SIZE - 1;

  size_t elementCount = mxGetNumberOfElements(argument);
  if (elementCount < COMMAND_BUFFER_SIZE) {
    if (mxGetString(argument, buffer, COMMAND_BUFFER_SIZE) != 0) buffer[0] = '\0';
    buffer[length] = '\0';
  } else {
    readLongTextPrefix(argument, buffer, length);
  }
}

Command commandRead(const mxArray* argument, GatewayError* error) {
  if (!mxIsChar(argument)) {
    errorRecord(error, "meshdist:badCommand",
               "the first argument must be the command text 'init', 'march' or 'deinit', not %s %s array",
               articleFor(mxGetClassName(argument)), mxGetClassName(argument));
    return Command::INVALID;
  }
  char buffer[COMMAND_BUFFER_SIZE];
  wordRead(argument, buffer);
  if (equalIgnoringAsciiCase(buffer, "init")) return Command::INIT;
  if (equalIgnoringAsciiCase(buffer, "march")) return Command::MARCH;
  if (equalIgnoringAsciiCase(buffer, "deinit")) return Command::DEINIT;
  return Command::INVALID;
}
