/*
 * Reads a number, turns its unit into a shift, and writes the byte count only after every check
 * has passed.
 */
#include "stack_size.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace thread_team {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool parseStackSize(const char* text, size_t* bytes) noexcept {
  // An unset variable arrives as null from getenv; returning false lets the second variable be
  // tried.
  if (text == nullptr) return false;
  while (isBlank(*text)) ++text;
  if (*text == '\0') return false;

  // strtoul as the runtime calls it: a leading '-' wraps around and is kept.
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text) return false;

  // With no unit, 2048 becomes 2048 << 10, or 2097152 bytes.
  unsigned shift = 10;
  while (isBlank(*end)) ++end;
  if (*end != '\0') {
    switch (*end) {
      case 'b': case 'B': shift = 0; break;
      case 'k': case 'K': shift = 10; break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      default: return false;
    }
    ++end;
    while (isBlank(*end)) ++end;
    if (*end != '\0') return false;
  }
  // Shifting back exposes lost high bits: with a 64-bit unsigned long, 17179869184G shifts to 0
  // and is refused.
  if (((value << shift) >> shift) != value) return false;
  *bytes = static_cast<size_t>(value << shift);
  return true;
}

bool stackSizeFromEnvironment(size_t* bytes) noexcept {
  return parseStackSize(std::getenv("OMP_STACKSIZE"), bytes) ||
         parseStackSize(std::getenv("GOMP_STACKSIZE"), bytes);
}

}  // namespace thread_team
