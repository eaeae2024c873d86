// Host entry of colslope: S = colslope(C, A, B), the gradient with respect to
// C of the sum of the column norms of C*A - B. Checks the arguments, creates
// S and hands the rest to the core (colslope/colslope.h).
#include <cstdint>

#include "colslope/colslope.h"
#include "gateway/argument_checks.h"
#include "gateway/array_description.h"
#include "gateway/deferred_error.h"
#include "gateway/exported_entry.h"
#include "mex.h"

namespace {

const char* const USAGE_TEXT = "Usage: [S] = colslope(C,A,B) where ||CA-B||_{2,1}.";
const char* const TOO_MANY_OUTPUTS_TEXT = "Too many output arguments.";
const char* const COMPUTATION_FAILED_TEXT = "The computation failed unexpectedly.";

// The kernels read the arguments as plain column-major arrays of real doubles.
bool checkRealFullDoubleMatrix(const mxArray* x, const char* name, const char* id, gateway::DeferredError& error) {
  const char* expected = "must be a real, full double matrix";
  switch (gateway::realDoubleMatrixFault(x)) {
    case gateway::MatrixFault::NONE: return true;
    case gateway::MatrixFault::NOT_DOUBLE:
      error.record(id, "%s %s; got %s.", name, expected, gateway::describeArray(x, gateway::CLASS_ONLY).text);
      break;
    case gateway::MatrixFault::COMPLEX: error.record(id, "%s %s; got a complex array.", name, expected); break;
    case gateway::MatrixFault::SPARSE: error.record(id, "%s %s; got a sparse array.", name, expected); break;
    case gateway::MatrixFault::NOT_TWO_DIMENSIONAL:
      error.record(id, "%s %s; got an array with %d dimensions.", name, expected,
                   static_cast<int>(mxGetNumberOfDimensions(x)));
      break;
  }
  return false;
}

unsigned long long asCount(size_t x) { return static_cast<unsigned long long>(x); }

const char* scratchName(colslope::Scratch missing) {
  switch (missing) {
    case colslope::Scratch::WEIGHTS:
      return "the column weights";
    case colslope::Scratch::RESIDUAL:
      return "the residual";
    default:
      return "the operand panels";
  }
}

// [S] = colslope(C, A, B). Failures are recorded and raised by the entry
// once the scratch arrays are released.
void runColslope(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], gateway::DeferredError& error) {
  if (nrhs != 3) return error.record("colslope:usage", "%s", USAGE_TEXT);
  if (nlhs > 1) return error.record("colslope:tooManyOutputs", "%s", TOO_MANY_OUTPUTS_TEXT);

  const mxArray* cArg = prhs[0];
  const mxArray* aArg = prhs[1];
  const mxArray* bArg = prhs[2];
  if (!checkRealFullDoubleMatrix(cArg, "C", "colslope:badC", error) ||
      !checkRealFullDoubleMatrix(aArg, "A", "colslope:badA", error) ||
      !checkRealFullDoubleMatrix(bArg, "B", "colslope:badB", error)) {
    return;
  }

  // A defines M and N; C must be M-by-M and B M-by-N.
  const size_t m = mxGetM(aArg);
  const size_t n = mxGetN(aArg);
  if (mxGetM(cArg) != m || mxGetN(cArg) != m) {
    return error.record("colslope:badC", "C must be M-by-M with M = size(A,1) = %llu; got %llu-by-%llu.",
                        asCount(m), asCount(mxGetM(cArg)), asCount(mxGetN(cArg)));
  }
  if (mxGetM(bArg) != m || mxGetN(bArg) != n) {
    return error.record("colslope:badB", "B must be M-by-N like A (%llu-by-%llu); got %llu-by-%llu.", asCount(m),
                        asCount(n), asCount(mxGetM(bArg)), asCount(mxGetN(bArg)));
  }

  // S goes to the host at once, so it is returned even when no output is asked for.
  // The host raises its own error (with no identifier) when S cannot be made:
  // it is caught here and recorded as colslope's. The gradient pass writes
  // every element of S, so the host need not zero it first (on one thread).
  mxArray* result = nullptr;
  try {
    result = mxCreateUninitNumericMatrix(m, m, mxDOUBLE_CLASS, mxREAL);
  } catch (...) {
    result = nullptr;
  }
  if (result == nullptr) {
    return error.record("colslope:outOfMemory", "Not enough memory for S (%llu-by-%llu doubles).", asCount(m),
                        asCount(m));
  }
  plhs[0] = result;
  double* s = mxGetPr(plhs[0]);
  const double* c = mxGetPr(cArg);
  const double* a = mxGetPr(aArg);
  const double* b = mxGetPr(bArg);

  colslope::Scratch missing = colslope::Scratch::NONE;
  const colslope::Status status =
      colslope::computeColslope(c, a, b, static_cast<int64_t>(m), static_cast<int64_t>(n), s, 0, &missing);
  if (status == colslope::Status::THREADS_UNAVAILABLE) {
    error.record("colslope:outOfMemory",
                 "Out of memory for the threads: %d threads could not be started (see OMP_STACKSIZE and ulimit -v)",
                 colslope::teamSize(0));
  } else if (status == colslope::Status::OUT_OF_MEMORY) {
    // B exists with m*n elements, so the product cannot overflow.
    error.record("colslope:outOfMemory",
                 "Not enough memory for %s (scratch of %llu + %llu doubles for M = %llu, N = %llu).",
                 scratchName(missing), asCount(n), asCount(m * n), asCount(m), asCount(n));
  }
}

const gateway::EntryFailures COLSLOPE_FAILURES = {"colslope", "colslope:outOfMemory", "colslope:internal",
                                                  COMPUTATION_FAILED_TEXT};

}  // namespace

GATEWAY_EXPORTED void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway::runEntry(COLSLOPE_FAILURES, runColslope, nlhs, plhs, nrhs, prhs);
}
