// colslope._colslope: the colslope core for Python. python/colslope/__init__.py
// checks the arguments and brings them into the core's layout (column-major
// float64, copied only when they are not already); this file re-checks the
// shapes memory safety depends on and releases the GIL while the core runs.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "colslope/colslope.h"

namespace py = pybind11;

namespace {

using ColumnMajor = py::array_t<double, py::array::f_style>;

[[noreturn]] void raiseMemoryError(const std::string& text) {
  PyErr_SetString(PyExc_MemoryError, text.c_str());
  throw py::error_already_set();
}

void computeInto(ColumnMajor c, ColumnMajor a, ColumnMajor b, ColumnMajor s, int threads) {
  if (a.ndim() != 2 || c.ndim() != 2 || b.ndim() != 2 || s.ndim() != 2) throw py::value_error("2-D arrays only");
  const py::ssize_t m = a.shape(0), n = a.shape(1);
  if (c.shape(0) != m || c.shape(1) != m || b.shape(0) != m || b.shape(1) != n || s.shape(0) != m ||
      s.shape(1) != m || !s.writeable())
    throw py::value_error("C, B and S do not fit A");
  if (threads < 0) throw py::value_error("bad thread count");
  double* out = s.mutable_data();
  colslope::Status status;
  {
    py::gil_scoped_release unlocked;
    status = colslope::computeColslope(c.data(), a.data(), b.data(), m, n, out, threads);
  }
  if (status == colslope::Status::OUT_OF_MEMORY)
    raiseMemoryError("Not enough memory for the scratch and operand panels of colslope");
  if (status == colslope::Status::THREADS_UNAVAILABLE)
    raiseMemoryError("Out of memory for the threads: " + std::to_string(threads) +
                     " threads could not be started (see OMP_STACKSIZE and ulimit -v)");
}

}  // namespace

PYBIND11_MODULE(_colslope, module) {
  module.doc() = "The colslope core; use the colslope package, which checks the arguments.";
  module.def("compute_into", &computeInto, py::arg("c").noconvert(), py::arg("a").noconvert(),
             py::arg("b").noconvert(), py::arg("s").noconvert(), py::arg("threads"));
}
