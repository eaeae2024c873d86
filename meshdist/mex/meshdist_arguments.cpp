/*
 * Turns the host's arrays into plain pointers, counts and flags, or records why they cannot be
 * used and returns false. Arguments are checked in order of dependence: class and shape first,
 * then sizes against the int32 range, then the values themselves, so that each step may rely on
 * the ones before. For "march" the shape of the third argument decides whether its values are
 * source numbers, and only then does checkSourceNumbers apply. The results point into the host's
 * arrays and own nothing.
 */
#include "meshdist_arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "command_text.h"
#include "meshdist/mesh.h"

namespace {

using ull = unsigned long long;

// Only an array that passes all three tests can be read through mxGetPr as one dense run of plain
// doubles; a sparse one stores just its nonzero entries.
bool isRealDoubleArray(const mxArray* a) { return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a); }

// A real double vector (1-by-V, V-by-1 or the empty 0-by-0; 1-by-0 and
// 0-by-1 are vectors of no values too); V on success.
bool readCoordinateVector(const mxArray* a, const char* name, int position, size_t* length,
                          GatewayError* error) {
  // mxGetN multiplies all dimensions after the first, so a 1-by-2-by-3 array appears as 1 row and
  // 6 columns. The test for two dimensions is what keeps it from passing as a vector.
  size_t rows = mxGetM(a), columns = mxGetN(a);
  size_t count = mxGetNumberOfElements(a);
  bool vectorShape = mxGetNumberOfDimensions(a) == 2 && (rows == 1 || columns == 1 || (rows == 0 && columns == 0));
  if (!isRealDoubleArray(a) || !vectorShape) {
    errorRecord(error, "meshdist:badCoordinates",
               "init: argument %d (%s coordinates) must be a real double vector, not a %llu-by-%llu %s%s array",
               position, name, static_cast<ull>(rows), static_cast<ull>(columns),
               mxIsComplex(a) ? "complex " : (mxIsSparse(a) ? "sparse " : ""), mxGetClassName(a));
    return false;
  }
  *length = count;
  return true;
}

// A number as the host shows it: NaN and Inf by name, otherwise the
// shortest of 15 or 17 significant digits that reads back exactly.
void formatNumber(double value, char* text, size_t size) {
  // NaN and infinities are written by hand because printf spells them in its own way, such as nan
  // and inf.
  if (std::isnan(value)) {
    std::snprintf(text, size, "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(text, size, value > 0 ? "Inf" : "-Inf");
  } else {
    std::snprintf(text, size, "%.15g", value);
    // 0.1 survives the trip through 15 digits and stays 0.1. The sum 0.1 + 0.2 would print as 0.3,
    // which reads back as a different number, so it becomes 0.30000000000000004.
    if (std::strtod(text, nullptr) != value) std::snprintf(text, size, "%.17g", value);
  }
}

}  // namespace

// inputCount includes the command word itself: "init" passes 5 for the command, the faces, x, y
// and z. The readers index prhs without looking at nrhs, so this check has to come before them.
bool checkArgumentCounts(const char* command, const char* usage, int nlhs, int maxOutputs, int nrhs,
                         int inputCount, GatewayError* error) {
  if (nrhs != inputCount) {
    errorRecord(error, "meshdist:badArgumentCount", "%s takes %d inputs, not %d: %s", command,
               inputCount, nrhs, usage);
    return false;
  }
  if (nlhs > maxOutputs) {
    errorRecord(error, "meshdist:tooManyOutputs", "%s returns %s, but %d %s asked for: %s",
               command, maxOutputs == 0 ? "nothing" : "one output", nlhs,
               nlhs == 1 ? "output was" : "outputs were", usage);
    return false;
  }
  return true;
}

bool readInitArguments(const mxArray* const prhs[], InitArguments* arguments, GatewayError* error) {
  const mxArray* faces = prhs[1];
  size_t faceRows = mxGetM(faces), faceColumns = mxGetN(faces);
  if (!mxIsInt32(faces) || mxIsComplex(faces) || mxGetNumberOfDimensions(faces) != 2 ||
      faceColumns != 3) {
    errorRecord(error, "meshdist:badFaces",
               "init: argument 2 (faces) must be an F-by-3 int32 matrix of 0-based vertex indices, "
               "not a %llu-by-%llu %s array (convert 1-based faces with int32(F-1))",
               static_cast<ull>(faceRows), static_cast<ull>(faceColumns), mxGetClassName(faces));
    return false;
  }
  // The row count is narrowed to int32_t further down. The limit also keeps badFace + 1 in the
  // message from overflowing, since the last face index is at most INT32_MAX - 1.
  if (faceRows > static_cast<size_t>(INT32_MAX)) {
    errorRecord(error, "meshdist:badFaces", "init: argument 2 (faces) has %llu rows, more than %d",
               static_cast<ull>(faceRows), INT32_MAX);
    return false;
  }

  size_t lengths[3];
  const char* names[3] = {"x", "y", "z"};
  // Positions in messages count from 1 with the command first, so x, held in prhs[2], is reported
  // as argument 3.
  for (int k = 0; k < 3; ++k) {
    if (!readCoordinateVector(prhs[2 + k], names[k], 3 + k, &lengths[k], error)) return false;
  }
  // Three empty vectors pass with V = 0; such a mesh can have no faces, because no index is then
  // valid.
  if (lengths[1] != lengths[0] || lengths[2] != lengths[0]) {
    errorRecord(error, "meshdist:badCoordinates",
               "init: x, y and z must have one length V, but have %llu, %llu and %llu values",
               static_cast<ull>(lengths[0]), static_cast<ull>(lengths[1]), static_cast<ull>(lengths[2]));
    return false;
  }
  if (lengths[0] > static_cast<size_t>(INT32_MAX)) {
    errorRecord(error, "meshdist:badCoordinates", "init: %llu vertices are more than %d",
               static_cast<ull>(lengths[0]), INT32_MAX);
    return false;
  }

  // Nothing is copied, so these pointers hold only as long as the host's argument arrays do.
  arguments->faces = static_cast<const int32_t*>(mxGetData(faces));
  arguments->x = mxGetPr(prhs[2]);
  arguments->y = mxGetPr(prhs[3]);
  arguments->z = mxGetPr(prhs[4]);
  arguments->vertexCount = static_cast<int32_t>(lengths[0]);
  arguments->faceCount = static_cast<int32_t>(faceRows);

  // This input serves the index check alone and therefore carries no coordinates. Face stride 1
  // and corner stride F describe the column-major matrix: with F = 4, corner 2 of face 1 is
  // element 1*1 + 2*4 = 9.
  const meshdist::MeshInput input{nullptr, nullptr, nullptr, 1, arguments->faces, 1,
                                  arguments->faceCount, arguments->vertexCount, arguments->faceCount};
  int32_t badFace = meshdist::findInvalidFace(input);
  if (badFace >= 0) {
    int32_t badValue = 0;
    int badColumn = 0;
    // Going from the last column to the first lets the leftmost bad entry overwrite the others.
    // With 5 vertices, the row 0 9 12 is reported as index 9 in column 2.
    for (int k = 2; k >= 0; --k) {
      int32_t value = arguments->faces[static_cast<size_t>(k) * faceRows + static_cast<size_t>(badFace)];
      if (value < 0 || value >= arguments->vertexCount) {
        badValue = value;
        badColumn = k;
      }
    }
    // Row and column are shown 1-based, as the host counts them, but the vertex index is shown
    // exactly as stored.
    errorRecord(error, "meshdist:badFaceIndex",
               "init: face row %d (column %d) of argument 2 names vertex index %d, outside "
               "0 ... %d; faces are 0-based (convert 1-based faces with int32(F-1))",
               badFace + 1, badColumn + 1, badValue, arguments->vertexCount - 1);
    return false;
  }
  return true;
}

bool readMarchColumnsShape(const mxArray* argument, int32_t vertexCount, MarchColumns* columns,
                           GatewayError* error) {
  size_t rows = mxGetM(argument), count = mxGetN(argument);
  if (!isRealDoubleArray(argument) || mxGetNumberOfDimensions(argument) != 2) {
    // For a complex or sparse array the next word is "complex" or "sparse", so the article is a
    // fixed "a"; otherwise it must suit the class name.
    errorRecord(error, "meshdist:badInitialValues",
               "march: argument 3 must be a real double matrix (a 1-by-K row of source numbers or "
               "a V-by-K matrix of initial distances), not %s %s%s array",
               mxIsComplex(argument) || mxIsSparse(argument) ? "a" : articleFor(mxGetClassName(argument)),
               mxIsComplex(argument) ? "complex " : (mxIsSparse(argument) ? "sparse " : ""),
               mxGetClassName(argument));
    return false;
  }
  // A single row always means source numbers, even on a mesh of one vertex, where a 1-by-K matrix
  // of initial distances would have the same shape.
  columns->values = mxGetPr(argument);
  columns->columnCount = count;
  columns->sourceMode = rows == 1;
  // With no columns nothing is read, whatever the row count.
  if (!columns->sourceMode && count > 0 && rows != static_cast<size_t>(vertexCount)) {
    errorRecord(error, "meshdist:badInitialValues",
               "march: argument 3 has %llu rows; initial distances need one row per vertex (%d), "
               "source numbers need a single row",
               static_cast<ull>(rows), vertexCount);
    return false;
  }
  if (count > static_cast<size_t>(INT32_MAX)) {
    errorRecord(error, "meshdist:badInitialValues", "march: argument 3 has %llu columns, more than %d",
               static_cast<ull>(count), INT32_MAX);
    return false;
  }
  return true;
}

// Call this only when sourceMode is set: in field mode the values are distances, and columnCount
// is not their number.
bool checkSourceNumbers(const MarchColumns* columns, int32_t vertexCount, GatewayError* error) {
  for (size_t c = 0; c < columns->columnCount; ++c) {
    double number = columns->values[c];
    // With 3 vertices, 0.5 gives -0.5 and truncates to vertex 0, and 3.9 gives 2.9 and vertex 2.
    // Both pass, while 0 gives -1 and 4 gives 3, and both are refused.
    double offset = number - 1.0;
    // Truncation toward zero lands in 0 ... V-1 exactly when -1 < offset < V.
    if (!std::isfinite(number) || !(offset > -1.0) || !(offset < static_cast<double>(vertexCount))) {
      // The longest text of 17 significant digits, with sign, point and a three-digit exponent,
      // takes 24 characters, so 32 are enough.
      char text[32];
      formatNumber(number, text, sizeof text);
      errorRecord(error, "meshdist:badSources",
                 "march: source number %s (column %llu of argument 3) names no vertex; source "
                 "numbers are 1-based vertex numbers 1 ... %d",
                 text, static_cast<ull>(c + 1), vertexCount);
      return false;
    }
  }
  return true;
}

namespace {

bool readThreadCount(const mxArray* value, int32_t* threadCount, GatewayError* error) {
  // Any numeric class will do, so int32(4) is as good as 4, but text and logical values are not
  // numeric to the host.
  const bool scalar = mxIsNumeric(value) && !mxIsComplex(value) && !mxIsSparse(value) &&
                      mxGetNumberOfElements(value) == 1;
  // mxGetScalar reads the first element, so it is called only once exactly one is known to exist.
  const double count = scalar ? mxGetScalar(value) : 0.0;
  if (!scalar) {
    errorRecord(error, "meshdist:badThreads",
               "march: the value of 'Threads' must be a real number of threads (a whole number, at least 1), "
               "not a %llu-element %s%s array",
               static_cast<ull>(mxGetNumberOfElements(value)),
               mxIsComplex(value) ? "complex " : (mxIsSparse(value) ? "sparse " : ""), mxGetClassName(value));
    return false;
  }
  // The comparisons are negated so that NaN, for which each of them is false, is refused too. The
  // upper limit must hold before the cast, as converting a double outside the int32_t range is
  // undefined.
  if (!(count >= 1.0) || !(count <= INT32_MAX) || count != std::floor(count)) {
    char text[32];
    formatNumber(count, text, sizeof text);
    errorRecord(error, "meshdist:badThreads",
               "march: the value of 'Threads' must be a whole number of threads, at least 1, not %s", text);
    return false;
  }
  *threadCount = static_cast<int32_t>(count);
  return true;
}

bool readTargets(const mxArray* value, int32_t vertexCount, MarchOptions* options, GatewayError* error) {
  const size_t rows = mxGetM(value), columns = mxGetN(value);
  const size_t count = mxGetNumberOfElements(value);
  // Any two-dimensional empty array counts as a vector here, 0-by-5 included.
  const bool vector = mxGetNumberOfDimensions(value) == 2 && (rows == 1 || columns == 1 || count == 0);
  if (!isRealDoubleArray(value) || !vector) {
    errorRecord(error, "meshdist:badTargets",
               "march: the value of 'Targets' must be a real double vector of 1-based vertex numbers, "
               "not a %llu-by-%llu %s%s array",
               static_cast<ull>(rows), static_cast<ull>(columns),
               mxIsComplex(value) ? "complex " : (mxIsSparse(value) ? "sparse " : ""), mxGetClassName(value));
    return false;
  }
  if (count > static_cast<size_t>(INT32_MAX)) {
    errorRecord(error, "meshdist:badTargets", "march: 'Targets' has %llu values, more than %d",
               static_cast<ull>(count), INT32_MAX);
    return false;
  }
  const double* numbers = mxGetPr(value);
  for (size_t i = 0; i < count; ++i) {
    const double number = numbers[i];
    // Stricter than for source numbers: 2.5 is refused here instead of being truncated.
    if (!(number >= 1.0) || !(number <= static_cast<double>(vertexCount)) || number != std::floor(number)) {
      char text[32];
      formatNumber(number, text, sizeof text);
      errorRecord(error, "meshdist:badTargets",
                 "march: target %s (element %llu of 'Targets') names no vertex; targets are 1-based "
                 "vertex numbers 1 ... %d",
                 text, static_cast<ull>(i + 1), vertexCount);
      return false;
    }
  }
  // Set only after every element has passed. An empty list gets here as well, and hasTargets then
  // tells it apart from a call without the option.
  options->hasTargets = true;
  options->targets = numbers;
  options->targetCount = count;
  return true;
}

}  // namespace

bool readMarchOptions(int nrhs, const mxArray* const prhs[], int32_t vertexCount, MarchOptions* options,
                      GatewayError* error) {
  // The caller passes the struct uninitialised, so the defaults must be in place before the loop,
  // which does not run at all when nrhs is 3.
  options->threadCount = 0;
  options->hasTargets = false;
  options->targets = nullptr;
  options->targetCount = 0;
  // The fixed arguments fill slots 0 to 2, so names sit at 3, 5 and so on, each with its value in
  // the next slot.
  for (int i = 3; i < nrhs; i += 2) {
    const mxArray* name = prhs[i];
    char word[COMMAND_BUFFER_SIZE] = "";
    if (mxIsChar(name)) wordRead(name, word);
    const bool threads = mxIsChar(name) && equalIgnoringAsciiCase(word, "Threads");
    const bool targets = mxIsChar(name) && equalIgnoringAsciiCase(word, "Targets");
    if (!threads && !targets) {
      if (mxIsChar(name)) {
        errorRecord(error, "meshdist:badOption",
                   "march: argument %d names no option ('%.64s'); the options are 'Threads' and 'Targets'",
                   i + 1, word);
      } else {
        errorRecord(error, "meshdist:badOption",
                   "march: argument %d must be an option name ('Threads' or 'Targets'), not %s %s array", i + 1,
                   articleFor(mxGetClassName(name)), mxGetClassName(name));
      }
      return false;
    }
    // Must come before prhs[i + 1] is read. With nrhs = 4 the name in slot 3 is the last argument,
    // and slot 4 does not exist.
    if (i + 1 >= nrhs) {
      errorRecord(error, "meshdist:badOption", "march: the option '%s' (argument %d) has no value",
                 threads ? "Threads" : "Targets", i + 1);
      return false;
    }
    // Exactly one of the two flags is set here, so a name that is not 'Threads' has to be
    // 'Targets'.
    if (threads ? !readThreadCount(prhs[i + 1], &options->threadCount, error)
                : !readTargets(prhs[i + 1], vertexCount, options, error)) {
      return false;
    }
  }
  return true;
}
