// An argument as error messages name it, article first: "an int32 array",
// "a 3-by-2 complex double array", "a 2-element char array".
#pragma once

#include "mex.h"

namespace gateway {

// "an" before a word that starts with a, e, i or o (either case), else "a".
const char* articleFor(const char* word) noexcept;

// What a description shows besides the class; combine with |.
enum DescriptionParts : unsigned {
  CLASS_ONLY = 0,
  SIZE = 1u << 0,           // "3-by-2" (rows by the product of the other dimensions)
  ELEMENT_COUNT = 1u << 1,  // "6-element"
  STORAGE = 1u << 2,        // "complex " or "sparse " before the class, when so
};

struct ArrayDescription {
  char text[160];  // e.g. "a 3-by-2 sparse double array"
};

ArrayDescription describeArray(const mxArray* argument, unsigned parts) noexcept;

}  // namespace gateway
