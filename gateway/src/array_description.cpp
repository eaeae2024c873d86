/*
 * Builds the phrase from extent, storage and class, and chooses the article last, since it depends
 * on whichever word ends up leading.
 */
#include "gateway/array_description.h"

#include <cstdio>

namespace gateway {

const char* articleFor(const char* word) noexcept {
  const char c = word[0];
  // The letter u is left out because class names such as uint8 take "a".
  const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'A' || c == 'E' || c == 'I' || c == 'O';
  return vowel ? "an" : "a";
}

ArrayDescription describeArray(const mxArray* argument, unsigned parts) noexcept {
  char extent[64] = "";
  // With both bits set SIZE wins; a 3-by-4-by-5 array reads "3-by-20", as mxGetN multiplies the
  // later dimensions.
  if (parts & SIZE) {
    std::snprintf(extent, sizeof extent, "%llu-by-%llu ", static_cast<unsigned long long>(mxGetM(argument)),
                  static_cast<unsigned long long>(mxGetN(argument)));
  } else if (parts & ELEMENT_COUNT) {
    std::snprintf(extent, sizeof extent, "%llu-element ",
                  static_cast<unsigned long long>(mxGetNumberOfElements(argument)));
  }
  const char* storage = "";
  if (parts & STORAGE) storage = mxIsComplex(argument) ? "complex " : (mxIsSparse(argument) ? "sparse " : "");

  char words[144];
  std::snprintf(words, sizeof words, "%s%s%s array", extent, storage, mxGetClassName(argument));
  ArrayDescription description;
  std::snprintf(description.text, sizeof description.text, "%s %s", articleFor(words), words);
  return description;
}

}  // namespace gateway
