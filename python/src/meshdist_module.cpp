// meshdist._meshdist: the distance core for Python. Arguments arrive checked
// and in the core's dtypes from python/meshdist/_arguments.py; this file only
// re-checks what memory safety depends on (shapes, strides, index ranges),
// lends the arrays to the core in place and releases the GIL while it runs.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>

#include "meshdist/distance_maps.h"
#include "meshdist/mesh.h"

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, 0>;
using IndexArray = py::array_t<int32_t, 0>;

// The status texts the Octave gateway gives for the same failures.
const char* const STATE_OUT_OF_MEMORY = "Out of memory for the working state of a march";

std::string threadsUnavailableText(int32_t threads) {
  return "Out of memory for the threads of a march: " + std::to_string(threads) +
         " threads could not be started (see OMP_STACKSIZE and ulimit -v)";
}

bool isCContiguous(const py::array& a) { return (a.flags() & py::array::c_style) != 0; }

[[noreturn]] void raiseMemoryError(const std::string& text) {
  PyErr_SetString(PyExc_MemoryError, text.c_str());
  throw py::error_already_set();
}

// An array argument of exactly this dtype, C-contiguous and one-dimensional
// (or 2-D for the initial distances), never converted here.
template <typename Array>
Array exactArray(const py::object& value, int dimensions, const char* what) {
  if (!Array::check_(value)) throw py::type_error(std::string(what) + " has the wrong dtype");
  Array array = py::reinterpret_borrow<Array>(value);
  if (array.ndim() != dimensions || !isCContiguous(array))
    throw py::value_error(std::string(what) + " has the wrong shape or layout");
  return array;
}

// Element strides of a 2-D array whose byte strides are whole elements.
bool elementStrides(const py::array& a, ptrdiff_t item, ptrdiff_t* rows, ptrdiff_t* columns) {
  const ptrdiff_t r = a.strides(0), c = a.strides(1);
  if (r % item != 0 || c % item != 0) return false;
  *rows = r / item;
  *columns = c / item;
  return true;
}

void checkIndices(const IndexArray& indices, int32_t vertexCount, const char* what) {
  const int32_t* values = indices.data();
  for (py::ssize_t i = 0; i < indices.size(); ++i) {
    if (values[i] < 0 || values[i] >= vertexCount) throw py::value_error(std::string(what) + " names no vertex");
  }
}

// A built mesh. The core mesh is shared with every march running on it, so
// close() from one thread while another marches frees it only after that
// march ends.
class MeshHandle {
 public:
  MeshHandle(DoubleArray vertices, IndexArray faces) {
    if (vertices.ndim() != 2 || vertices.shape(1) != 3 || faces.ndim() != 2 || faces.shape(1) != 3)
      throw py::value_error("V must be n-by-3 and F m-by-3");
    if (vertices.shape(0) > INT32_MAX || faces.shape(0) > INT32_MAX)
      throw py::value_error("more than 2147483647 vertices or faces");
    meshdist::MeshInput input;
    ptrdiff_t vertexStride = 0, coordinateStep = 0;
    if (!elementStrides(vertices, sizeof(double), &vertexStride, &coordinateStep) ||
        !elementStrides(faces, sizeof(int32_t), &input.faceStride, &input.cornerStride))
      throw py::value_error("V and F must have strides of whole elements");
    input.x = vertices.data();
    input.y = input.x + coordinateStep;
    input.z = input.y + coordinateStep;
    input.coordinateStride = vertexStride;
    input.faces = faces.data();
    input.vertexCount = static_cast<int32_t>(vertices.shape(0));
    input.faceCount = static_cast<int32_t>(faces.shape(0));

    meshdist::MeshStatus status = meshdist::MeshStatus::OK;
    meshdist::Owned<meshdist::Mesh> built;
    {
      py::gil_scoped_release unlocked;
      built = meshdist::buildMesh(input, &status);
    }
    if (!built) {
      if (status == meshdist::MeshStatus::OUT_OF_MEMORY_TRIANGLES ||
          status == meshdist::MeshStatus::OUT_OF_MEMORY_VERTICES)
        raiseMemoryError(meshdist::meshStatusText(status));
      throw py::value_error(meshdist::meshStatusText(status));
    }
    vertexCount_ = input.vertexCount;
    memoryBytes_ = meshdist::meshMemoryBytes(*built);
    // make_shared's allocation may fail: the owner still holds the mesh then.
    std::shared_ptr<const meshdist::Mesh> shared(built.get(), [](const meshdist::Mesh* m) {
      meshdist::release(const_cast<meshdist::Mesh*>(m));
    });
    built.handOver();
    mesh_ = std::move(shared);
  }

  int32_t vertexCount() const { return vertexCount_; }
  size_t memoryBytes() const { return memoryBytes_; }
  bool closed() const { return !mesh_; }
  void close() { mesh_.reset(); }

  // Writes the maps into `result` (K-by-rows, C order, made by the caller).
  // Exactly one of sources (K) and initial (K-by-n, C order) is given.
  void march(py::object sources, py::object initial, py::object targets, int32_t threads,
             DoubleArray result) const {
    std::shared_ptr<const meshdist::Mesh> mesh = mesh_;
    if (!mesh) throw py::value_error("the mesh is closed");
    meshdist::MapRequest request;
    IndexArray sourceArray, targetArray;
    DoubleArray initialArray;
    if (!sources.is_none()) {
      sourceArray = exactArray<IndexArray>(sources, 1, "sources");
      checkIndices(sourceArray, vertexCount_, "a source");
      request.sources = sourceArray.data();
      request.mapCount = static_cast<size_t>(sourceArray.shape(0));
    } else {
      initialArray = exactArray<DoubleArray>(initial, 2, "initial");
      if (initialArray.shape(1) != vertexCount_) throw py::value_error("initial has the wrong row length");
      request.initialValues = initialArray.data();
      request.mapCount = static_cast<size_t>(initialArray.shape(0));
    }
    if (!targets.is_none()) {
      targetArray = exactArray<IndexArray>(targets, 1, "targets");
      checkIndices(targetArray, vertexCount_, "a target");
      request.onlyTargets = true;
      request.targets = targetArray.data();
      request.targetCount = static_cast<size_t>(targetArray.shape(0));
    }
    if (threads < 0) throw py::value_error("bad thread count");
    request.threadCount = threads;
    const size_t rows = meshdist::mapRowCount(*mesh, request);
    if (result.ndim() != 2 || static_cast<size_t>(result.shape(0)) != request.mapCount ||
        static_cast<size_t>(result.shape(1)) != rows || !isCContiguous(result) || !result.writeable())
      throw py::value_error("bad result array");

    double* out = result.mutable_data();
    meshdist::MarchStatus status;
    {
      py::gil_scoped_release unlocked;
      // numpy leaves a fresh result untouched: the marches' first writes fault it in.
      meshdist::adviseResultPages(out, static_cast<size_t>(result.size()) * sizeof(double));
      status = meshdist::marchDistanceMaps(*mesh, request, out);
    }
    if (status == meshdist::MarchStatus::OUT_OF_MEMORY) raiseMemoryError(STATE_OUT_OF_MEMORY);
    if (status == meshdist::MarchStatus::THREADS_UNAVAILABLE)
      raiseMemoryError(threadsUnavailableText(meshdist::mapThreadCount(request)));
  }

 private:
  std::shared_ptr<const meshdist::Mesh> mesh_;
  int32_t vertexCount_ = 0;
  size_t memoryBytes_ = 0;
};

}  // namespace

PYBIND11_MODULE(_meshdist, module) {
  module.doc() = "The distance core; use the meshdist package, which checks the arguments.";
  module.attr("FAR_DISTANCE") = meshdist::FAR_DISTANCE;
  module.def("march_state_bytes", [](int32_t vertexCount, bool onlyTargets) {
    return meshdist::marchStateBytes(vertexCount, onlyTargets);
  });
  py::class_<MeshHandle>(module, "MeshHandle")
      .def(py::init<DoubleArray, IndexArray>(), py::arg("vertices").noconvert(), py::arg("faces").noconvert())
      .def_property_readonly("vertex_count", &MeshHandle::vertexCount)
      .def_property_readonly("memory_bytes", &MeshHandle::memoryBytes)
      .def_property_readonly("closed", &MeshHandle::closed)
      .def("close", &MeshHandle::close)
      .def("march", &MeshHandle::march, py::arg("sources"), py::arg("initial"), py::arg("targets"),
           py::arg("threads"), py::arg("result").noconvert());
}
