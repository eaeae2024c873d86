/*
 * Formats the failure of a call into the error's own fixed buffer and picks the article for type
 * names used in such messages.
 */
#include "gateway_error.h"

#include <cstdarg>
#include <cstdio>

void errorRecord(GatewayError* error, const char* identifier, const char* format, ...) {
  if (error->recorded) return;
  error->recorded = true;
  error->identifier = identifier;
  va_list arguments;
  va_start(arguments, format);
  // A text longer than the buffer is cut to 511 characters and a NUL.
  std::vsnprintf(error->message, sizeof error->message, format, arguments);
  va_end(arguments);
}

const char* articleFor(const char* word) {
  char c = word[0];
  bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'A' || c == 'E' || c == 'I' || c == 'O';
  return vowel ? "an" : "a";
}
