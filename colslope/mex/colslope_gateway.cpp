// Host entry of colslope: S = colslope(C, A, B), the gradient with respect to
// C of the sum of the column norms of C*A - B. Checks the arguments, creates
// S and hands the rest to the core (colslope/colslope.h).
#include <cstdint>
#include <cstring>

#include "colslope/colslope.h"
#include "mex.h"

namespace {

const char* const USAGE_TEXT = "Usage: [S] = colslope(C,A,B) where ||CA-B||_{2,1}.";
const char* const TOO_MANY_OUTPUTS_TEXT = "Too many output arguments.";

// The kernels read the arguments as plain column-major arrays of real doubles.
bool isRealFullDoubleMatrix(const mxArray* x) {
  return mxIsDouble(x) && !mxIsComplex(x) && !mxIsSparse(x) && mxGetNumberOfDimensions(x) == 2;
}

void requireRealFullDoubleMatrix(const mxArray* x, const char* name, const char* id) {
  if (isRealFullDoubleMatrix(x)) return;
  const char* expected = "must be a real, full double matrix";
  if (!mxIsDouble(x))
    mexErrMsgIdAndTxt(id, "%s %s; got %s %s array.", name, expected,
                      std::strchr("aeio", mxGetClassName(x)[0]) && mxGetClassName(x)[0] ? "an" : "a",
                      mxGetClassName(x));
  if (mxIsComplex(x)) mexErrMsgIdAndTxt(id, "%s %s; got a complex array.", name, expected);
  if (mxIsSparse(x)) mexErrMsgIdAndTxt(id, "%s %s; got a sparse array.", name, expected);
  mexErrMsgIdAndTxt(id, "%s %s; got an array with %d dimensions.", name, expected,
                    static_cast<int>(mxGetNumberOfDimensions(x)));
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

}  // namespace

#if defined(__GNUC__)
extern "C" __attribute__((visibility("default")))
#endif
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) mexErrMsgIdAndTxt("colslope:usage", "%s", USAGE_TEXT);
  if (nlhs > 1) mexErrMsgIdAndTxt("colslope:tooManyOutputs", "%s", TOO_MANY_OUTPUTS_TEXT);

  const mxArray* cArg = prhs[0];
  const mxArray* aArg = prhs[1];
  const mxArray* bArg = prhs[2];
  requireRealFullDoubleMatrix(cArg, "C", "colslope:badC");
  requireRealFullDoubleMatrix(aArg, "A", "colslope:badA");
  requireRealFullDoubleMatrix(bArg, "B", "colslope:badB");

  // A defines M and N; C must be M-by-M and B M-by-N.
  const size_t m = mxGetM(aArg);
  const size_t n = mxGetN(aArg);
  if (mxGetM(cArg) != m || mxGetN(cArg) != m)
    mexErrMsgIdAndTxt("colslope:badC",
                      "C must be M-by-M with M = size(A,1) = %llu; got %llu-by-%llu.", asCount(m),
                      asCount(mxGetM(cArg)), asCount(mxGetN(cArg)));
  if (mxGetM(bArg) != m || mxGetN(bArg) != n)
    mexErrMsgIdAndTxt("colslope:badB", "B must be M-by-N like A (%llu-by-%llu); got %llu-by-%llu.",
                      asCount(m), asCount(n), asCount(mxGetM(bArg)), asCount(mxGetN(bArg)));

  // S goes to the host at once, so it is returned even when no output is asked for.
  // The host raises its own error (with no identifier) when S cannot be made:
  // it is caught here and raised again as colslope's. The gradient pass writes
  // every element of S, so the host need not zero it first (on one thread).
  mxArray* result = nullptr;
  try {
    result = mxCreateUninitNumericMatrix(m, m, mxDOUBLE_CLASS, mxREAL);
  } catch (...) {
    result = nullptr;
  }
  if (result == nullptr)
    mexErrMsgIdAndTxt("colslope:outOfMemory", "Not enough memory for S (%llu-by-%llu doubles).",
                      asCount(m), asCount(m));
  plhs[0] = result;
  double* s = mxGetPr(plhs[0]);
  const double* c = mxGetPr(cArg);
  const double* a = mxGetPr(aArg);
  const double* b = mxGetPr(bArg);

  colslope::Scratch missing = colslope::Scratch::NONE;
  const colslope::Status status =
      colslope::computeColslope(c, a, b, static_cast<int64_t>(m), static_cast<int64_t>(n), s, 0,
                                &missing);
  if (status == colslope::Status::THREADS_UNAVAILABLE)
    mexErrMsgIdAndTxt("colslope:outOfMemory",
                      "Out of memory for the threads: %d threads could not be started (see "
                      "OMP_STACKSIZE and ulimit -v)",
                      colslope::teamSize(0));
  // B exists with m*n elements, so the product cannot overflow.
  if (status == colslope::Status::OUT_OF_MEMORY)
    mexErrMsgIdAndTxt("colslope:outOfMemory",
                      "Not enough memory for %s (scratch of %llu + %llu doubles for M = %llu, "
                      "N = %llu).",
                      scratchName(missing), asCount(n), asCount(m * n), asCount(m), asCount(n));
}
